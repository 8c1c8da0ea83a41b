// Cel shading: the standard material's colour in three flat bands of the strongest sun.
void main() {
  vec4 base = standard_base_color();
  float alpha = standard_alpha(base.a);
  vec3 n = standard_normal();
  float lambert = 0.0;
  for (int i = 0; i < light_counts.x; ++i) lambert = max(lambert, dot(n, -directional_direction[i].xyz));
  float band = lambert > 0.5 ? 1.0 : (lambert > 0.1 ? 0.6 : 0.3);
  frag_color = finish_unlit(base.rgb * band, alpha, v_world_position, u_fog_enabled != 0);
}
