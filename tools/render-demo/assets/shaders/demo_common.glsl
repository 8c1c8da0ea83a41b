// Shared by the demo's custom material: pulls a colour halfway to its strongest channel.
vec3 demo_saturate(vec3 color) {
  float peak = max(color.r, max(color.g, color.b));
  return mix(color, color / max(peak, 1e-4), 0.5);
}
