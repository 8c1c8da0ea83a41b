#import "shaders/demo_common.glsl"

#ifdef VERTEX
out vec2 v_uv;
void main() {
  v_uv = a_uv;
  gl_Position = clip_from_world * (vertex_model() * vec4(a_position, 1.0));
}
#endif

#ifdef FRAGMENT
uniform vec4 u_tint;
uniform sampler2D u_pattern;
in vec2 v_uv;
void main() {
  vec3 color = demo_saturate(u_tint.rgb) * texture(u_pattern, v_uv).rgb;
  frag_color = vec4(linear_to_srgb(color), 1.0);
}
#endif
