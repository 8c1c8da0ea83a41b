// Cel shading of the standard material: its lit colour in three flat bands by the strongest light, a
// flat ambient floor, and its emissive light on top.

void main() {
  vec4 base = standard_base_color();
  float alpha = standard_alpha(base.a);
  bool fogged = u_fog_enabled != 0;
  vec3 n = standard_normal();
  float lambert = 0.0;
  for (int i = 0; i < light_counts.x; ++i) {
    float facing = max(dot(n, -directional_direction[i].xyz), 0.0);
    lambert = max(lambert, facing);
  }
  float shadow = u_receives_shadows != 0 ? shadow_visibility(v_world_position, n) : 1.0;
  lambert *= mix(0.35, 1.0, shadow);
  float band = lambert > 0.6 ? 1.0 : (lambert > 0.25 ? 0.7 : 0.45);
  frag_color = finish_unlit(base.rgb * band + u_emissive, alpha, v_world_position, fogged);
}
