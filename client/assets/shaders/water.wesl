// The sea surface: the water texture drifting slowly, tinted and lit by the scene's lights, blended over
// the sea bed. u_water_params: rgb tint (sRGB), a: how opaque the surface is.

#ifdef VERTEX
out vec3 v_world_position;
out vec2 v_uv;
void main() {
  vec4 world = vertex_model() * vec4(a_position, 1.0);
  // A low swell; neighbouring quads share their corners, so the surface stays closed.
  float t = seconds();
  world.y += sin(world.x * 0.55 + t * 1.1) * 0.025 + cos(world.z * 0.45 + t * 0.8) * 0.025;
  v_world_position = world.xyz;
  v_uv = a_uv;
  gl_Position = clip_from_world * world;
}
#endif

#ifdef FRAGMENT
uniform vec4 u_water_params;
uniform sampler2D u_water_texture;
in vec3 v_world_position;
in vec2 v_uv;
void main() {
  float t = seconds();
  vec3 near = texture(u_water_texture, v_uv + vec2(t * 0.011, t * 0.007)).rgb;
  vec3 far = texture(u_water_texture, v_uv * 0.37 - vec2(t * 0.004, t * 0.009)).rgb;
  vec3 albedo = mix(near, far, 0.5) * srgb_to_linear(u_water_params.rgb);
  vec3 light = surface_light(albedo, 0.0, 0.25, 0.5, v_world_position, vec3(0.0, 1.0, 0.0), false);
  // Looking along the surface shows more of it than looking straight down.
  vec3 to_eye = normalize(camera_position.xyz - v_world_position);
  float alpha = mix(1.0, u_water_params.a, clamp(to_eye.y, 0.0, 1.0));
  frag_color = finish_lit(light * exposure(), alpha, v_world_position, true);
}
#endif
