// Campfire flames: the cone sways and licks upwards; colour runs from a hot yellow core at the base to
// a fading red at the tip. u runs around the flame, v from base (0) to tip (1).

#ifdef VERTEX
out vec2 v_uv;
out vec3 v_world_position;
void main() {
  float t = seconds();
  float v = a_uv.y;
  vec3 p = a_position;
  float sway = v * v;
  p.x += sin(t * 7.0 + v * 5.0) * 0.05 * sway;
  p.z += cos(t * 6.1 + v * 4.3) * 0.05 * sway;
  p.y *= 1.0 + sin(t * 9.0 + a_uv.x * 6.2831853) * 0.06 * v;
  vec4 world = vertex_model() * vec4(p, 1.0);
  v_uv = a_uv;
  v_world_position = world.xyz;
  gl_Position = clip_from_world * world;
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in vec3 v_world_position;
void main() {
  float t = seconds();
  float v = clamp(v_uv.y, 0.0, 1.0);
  float tongues = 0.5 + 0.5 * sin(v_uv.x * 6.2831853 * 3.0 + t * 8.0 - v * 6.0);
  vec3 core = vec3(1.0, 0.85, 0.35);
  vec3 edge = vec3(1.0, 0.25, 0.04);
  vec3 color = mix(core, edge, smoothstep(0.1, 0.9, v));
  float alpha = (1.0 - v) * (0.55 + 0.45 * tongues);
  frag_color = finish_unlit(color * 1.2, clamp(alpha, 0.0, 1.0), v_world_position, true);
}
#endif
