/*
 * Holds the GLSL text of the built-in programs in pieces and joins chosen pieces into one complete
 * stage source. The pieces do not compile alone: a body supplies main and leans on the
 * declarations placed ahead of it, so the joining order matters. Defines written before the shared
 * text pick its vertex or fragment half. Lit colour runs from surface_light in physical units,
 * through the exposure, to finish_lit, which applies the tone map, the fog and the sRGB encoding
 * in that order. The standard, shadow and line vertex bodies project with the clip_from_world of
 * the bound View block, while the sky uses a matrix of its own.
 */
#include "engine/render/shaders.hpp"

namespace engine::render_shaders {

// GLSL allows only blank space and comments before the version directive, so this has to open
// every source, ahead of the defines too.
const std::string_view version_line = "#version 330 core\n";

// Shared by every program: the view block (lights, fog, shadow, exposure), vertex inputs and skinning
// on the vertex side, and the lighting and output functions on the fragment side.
const std::string_view prelude = R"GLSL(
#define MAX_DIRECTIONAL_LIGHTS 4
#define MAX_POINT_LIGHTS 32
#define MAX_JOINTS 256
layout(std140) uniform View {
  mat4 view_from_world;
  mat4 clip_from_view;
  mat4 clip_from_world;
  mat4 world_from_view;
  vec4 camera_position;
  float time_seconds;     // the app's time since start
  float camera_exposure;  // what lit surfaces are scaled by before the tone map
  vec4 ambient_light;     // rgb: colour times brightness
  vec4 fog_color;         // rgb: display-linear; w: 1 when the view has fog
  vec4 fog_range;         // x: start, y: end
  mat4 shadow_from_world;
  vec4 shadow_params;     // x: depth bias, y: normal offset (world units), z: 1 when shadowed
  ivec4 light_counts;     // x: directional, y: point
  vec4 directional_direction[MAX_DIRECTIONAL_LIGHTS];
  vec4 directional_radiance[MAX_DIRECTIONAL_LIGHTS];
  vec4 point_position[MAX_POINT_LIGHTS];   // w: range
  vec4 point_intensity[MAX_POINT_LIGHTS];  // w: radius
};
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
float seconds() { return time_seconds; }
float exposure() { return camera_exposure; }

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in uvec4 a_joints;
layout(location = 5) in vec4 a_weights;

// The model matrix of this vertex: the entity's, or the blend of its joints'. Skinned draws have their
// own build of each program rather than a branch, as a software GPU runs both sides of a branch for
// every vertex.
#ifdef SKINNED
layout(std140) uniform Joints { mat4 joint_matrices[MAX_JOINTS]; };
mat4 vertex_model() {
  return joint_matrices[a_joints.x] * a_weights.x + joint_matrices[a_joints.y] * a_weights.y +
         joint_matrices[a_joints.z] * a_weights.z + joint_matrices[a_joints.w] * a_weights.w;
}
vec3 vertex_normal(mat4 model) { return mat3(model) * a_normal; }
#else
mat4 vertex_model() { return u_model; }
vec3 vertex_normal(mat4 model) { return u_normal_matrix * a_normal; }
#endif
#endif

#ifdef FRAGMENT
layout(location = 0) out vec4 frag_color;
uniform sampler2DShadow u_shadow_map;
const float PI = 3.14159265;

vec3 srgb_to_linear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 linear_to_srgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
// A filmic curve: a lifted toe, so that a bulb-lit stage reads as well as a sunlit field, and a long
// shoulder that never clips, so that sunlit faces keep their shading.
vec3 tone_map(vec3 x) {
  vec3 lifted = pow(max(x, vec3(0.0)), vec3(0.889));
  return lifted / (lifted + 0.4286);
}
float shadow_visibility(vec3 world_position, vec3 normal) {
  if (shadow_params.z < 0.5) return 1.0;
  vec4 p = shadow_from_world * vec4(world_position + normal * shadow_params.y, 1.0);
  vec3 coords = p.xyz / p.w;
  if (coords.z > 1.0 || any(lessThan(coords.xy, vec2(0.0))) || any(greaterThan(coords.xy, vec2(1.0)))) return 1.0;
  // Four filtered comparisons half a texel apart: a soft 3 x 3 texel edge at a third of the taps.
  vec2 texel = 0.5 / vec2(textureSize(u_shadow_map, 0));
  float depth = coords.z - shadow_params.x;
  float sum = texture(u_shadow_map, vec3(coords.xy + vec2(-texel.x, -texel.y), depth)) +
              texture(u_shadow_map, vec3(coords.xy + vec2(texel.x, -texel.y), depth)) +
              texture(u_shadow_map, vec3(coords.xy + vec2(-texel.x, texel.y), depth)) +
              texture(u_shadow_map, vec3(coords.xy + vec2(texel.x, texel.y), depth));
  return sum * 0.25;
}
float distribution_ggx(float n_dot_h, float roughness) {
  float a = roughness * roughness;
  float a2 = a * a;
  float d = n_dot_h * n_dot_h * (a2 - 1.0) + 1.0;
  return a2 / max(PI * d * d, 1e-6);
}
float visibility_smith(float n_dot_v, float n_dot_l, float roughness) {
  float a = roughness * roughness;
  float gv = n_dot_l * sqrt(n_dot_v * n_dot_v * (1.0 - a * a) + a * a);
  float gl = n_dot_v * sqrt(n_dot_l * n_dot_l * (1.0 - a * a) + a * a);
  return 0.5 / max(gv + gl, 1e-6);
}
vec3 brdf(vec3 diffuse, vec3 f0, float roughness, vec3 n, vec3 v, vec3 l) {
  vec3 h = normalize(v + l);
  float n_dot_l = max(dot(n, l), 0.0);
  float n_dot_v = max(dot(n, v), 1e-4);
  float n_dot_h = max(dot(n, h), 0.0);
  vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - max(dot(l, h), 0.0), 5.0);
  vec3 specular = distribution_ggx(n_dot_h, roughness) * visibility_smith(n_dot_v, n_dot_l, roughness) * fresnel;
  return (diffuse / PI + specular) * n_dot_l;
}
// Light reflected towards the eye, in physical units (before exposure).
vec3 surface_light(vec3 albedo, float metallic, float perceptual_roughness, float reflectance, vec3 world_position,
                   vec3 n, bool receives_shadows) {
  float roughness = clamp(perceptual_roughness, 0.089, 1.0);
  vec3 v = normalize(camera_position.xyz - world_position);
  vec3 diffuse = albedo * (1.0 - metallic);
  vec3 f0 = mix(vec3(0.16 * reflectance * reflectance), albedo, metallic);
  vec3 total = (diffuse + f0 * 0.25) * ambient_light.rgb;
  for (int i = 0; i < light_counts.x; ++i) {
    vec3 l = -directional_direction[i].xyz;
    float shadow = (i == 0 && receives_shadows) ? shadow_visibility(world_position, n) : 1.0;
    total += brdf(diffuse, f0, roughness, n, v, l) * directional_radiance[i].rgb * shadow;
  }
  for (int i = 0; i < light_counts.y; ++i) {
    vec3 to_light = point_position[i].xyz - world_position;
    float range = point_position[i].w;
    float radius = point_intensity[i].w;
    float d2 = max(dot(to_light, to_light), max(radius * radius, 1e-4));
    float ratio = d2 / max(range * range, 1e-4);
    float window = clamp(1.0 - ratio * ratio, 0.0, 1.0);
    total += brdf(diffuse, f0, roughness, n, v, normalize(to_light)) * point_intensity[i].rgb * (window * window / d2);
  }
  return total;
}
float fog_amount(vec3 world_position) {
  if (fog_color.w < 0.5) return 0.0;
  float distance = length(world_position - camera_position.xyz);
  return clamp((distance - fog_range.x) / max(fog_range.y - fog_range.x, 1e-4), 0.0, 1.0);
}
// Display colour from light already scaled by the exposure (emissive light is added as it is).
vec4 finish_lit(vec3 exposed, float alpha, vec3 world_position, bool fogged) {
  vec3 display = tone_map(exposed);
  if (fogged) display = mix(display, fog_color.rgb, fog_amount(world_position));
  return vec4(linear_to_srgb(display), alpha);
}
// Display colour of a colour shown as it is (unlit materials).
vec4 finish_unlit(vec3 color, float alpha, vec3 world_position, bool fogged) {
  vec3 display = clamp(color, 0.0, 1.0);
  if (fogged) display = mix(display, fog_color.rgb, fog_amount(world_position));
  return vec4(linear_to_srgb(display), alpha);
}
#endif

)GLSL";

// Goes between the prelude and a body. The uniforms stand outside the stage guard, so both stages
// of a program declare them alike, while the inputs are for the fragment stage and must match the
// vertex stage's outputs in name and type for the program to link. Mode 1 works only together with
// ALPHA_MASK: with a cutoff of 0.5, alpha 0.3 is discarded and 0.7 is written as 1.0, but without
// the define 0.3 would be written as 1.0 as well.
const std::string_view standard_material_block = R"GLSL(
uniform vec4 u_base_color;
uniform vec3 u_emissive;
uniform float u_metallic;
uniform float u_roughness;
uniform float u_reflectance;
uniform int u_alpha_mode;   // 0 opaque, 1 mask, 2 blend
uniform float u_alpha_cutoff;
uniform int u_unlit;
uniform int u_fog_enabled;
uniform int u_receives_shadows;
#ifdef FRAGMENT
uniform sampler2D u_base_texture;
in vec3 v_world_position;
in vec3 v_world_normal;
in vec2 v_uv;
in vec4 v_color;
vec4 standard_base_color() { return u_base_color * texture(u_base_texture, v_uv) * v_color; }
// The surface normal facing the eye (double-sided faces seen from behind included).
vec3 standard_normal() {
  vec3 n = normalize(v_world_normal);
  return gl_FrontFacing ? n : -n;
}
// Discards masked-out fragments; the alpha this fragment blends with.
// Only masked materials are built with the discard: a shader that may discard loses early depth
// testing on some GPUs and software rasterisers.
float standard_alpha(float alpha) {
#ifdef ALPHA_MASK
  if (alpha < u_alpha_cutoff) discard;
#endif
  return u_alpha_mode == 2 ? alpha : 1.0;
}
#endif
)GLSL";

// The world position is kept beside the projected one because lighting, shadows and fog are worked
// out in world space. It is not divided by w, so the joint weights of a skinned vertex must add up
// to 1: with a sum of 0.5, the position handed on would be half the real one. The normal is passed
// on at whatever length it has, since interpolation changes the length anyway and standard_normal
// normalises it per fragment.
const std::string_view standard_vertex = R"GLSL(
out vec3 v_world_position;
out vec3 v_world_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
  mat4 model = vertex_model();
  vec4 world = model * vec4(a_position, 1.0);
  v_world_position = world.xyz;
  v_world_normal = vertex_normal(model);
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = clip_from_world * world;
}
)GLSL";

// The alpha comes first, so that a masked-out fragment ends before the lighting is paid for. Unlit
// surfaces skip lights, exposure and tone map but still take fog. On lit ones the emissive colour
// is added after the exposure, so a change of exposure does not scale it. Example: light 4.0 at
// exposure 0.25 with no emissive gives 1.0, which the tone map turns into about 0.70 and the sRGB
// encoding into about 0.85.
const std::string_view standard_fragment = R"GLSL(
void main() {
  vec4 base = standard_base_color();
  float alpha = standard_alpha(base.a);
  bool fogged = u_fog_enabled != 0;
  if (u_unlit != 0) {
    frag_color = finish_unlit(base.rgb + u_emissive, alpha, v_world_position, fogged);
    return;
  }
  vec3 light = surface_light(base.rgb, u_metallic, u_roughness, u_reflectance, v_world_position, standard_normal(),
                             u_receives_shadows != 0);
  frag_color = finish_lit(light * exposure() + u_emissive, alpha, v_world_position, fogged);
}
)GLSL";

// Uses the same vertex_model as the visible draw, so the skinned build casts the shadow of the
// current pose. It projects with clip_from_world and not with shadow_from_world, whose result is
// read as 0 to 1 lookup coordinates instead of clip space.
const std::string_view shadow_vertex = R"GLSL(
void main() { gl_Position = clip_from_world * (vertex_model() * vec4(a_position, 1.0)); }
)GLSL";

// For passes that need depth alone: depth is written without any help from the shader, while
// frag_color stays unset, so a colour buffer attached here would get undefined values. There is no
// alpha test either, so every fragment counts as solid.
const std::string_view empty_fragment = R"GLSL(
void main() {}
)GLSL";

// Makes one triangle that covers the screen from the vertex number alone, without reading a vertex
// attribute: numbers 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), so the draw needs
// exactly three vertices. With z and w both 1 the depth is 1.0, the far plane, so against a buffer
// cleared to 1.0 the depth test must let equal values through.
const std::string_view skybox_vertex = R"GLSL(
uniform mat4 u_sky_from_clip;
out vec3 v_direction;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far_point = u_sky_from_clip * vec4(corner, 1.0, 1.0);
  v_direction = far_point.xyz / far_point.w;
  gl_Position = vec4(corner, 1.0, 1.0);
}
)GLSL";

// The sky takes the same exposure and tone map as lit surfaces, so both brighten and darken
// together. Fog is switched off, which leaves the position argument without effect; the camera
// position merely fills the place.
const std::string_view skybox_fragment = R"GLSL(
uniform samplerCube u_sky;
uniform float u_brightness;
in vec3 v_direction;
void main() {
  vec3 light = texture(u_sky, normalize(v_direction)).rgb * u_brightness;
  frag_color = finish_lit(light * exposure(), 1.0, camera_position.xyz, false);
}
)GLSL";

// Positions are taken as world space already: no model matrix or joints are applied, so a caller
// has to transform its points beforehand.
const std::string_view lines_vertex = R"GLSL(
out vec4 v_line_color;
void main() {
  v_line_color = a_color;
  gl_Position = clip_from_world * vec4(a_position, 1.0);
}
)GLSL";

const std::string_view lines_fragment = R"GLSL(
in vec4 v_line_color;
void main() { frag_color = v_line_color; }
)GLSL";

// A masked standard fragment stage becomes the version line, FRAGMENT, ALPHA_MASK, the prelude,
// the material block and then the body. Both flags can be given to both stages of a program: the
// shared text reads SKINNED only in its vertex half and ALPHA_MASK only in its fragment half.
std::string assemble(Stage stage, bool standard_material, std::string_view body, bool alpha_mask,
                     bool skinned) {
  std::string source(version_line);
  source += stage == Stage::Vertex ? "#define VERTEX 1\n" : "#define FRAGMENT 1\n";
  if (alpha_mask) source += "#define ALPHA_MASK 1\n";
  if (skinned) source += "#define SKINNED 1\n";
  // The defines must be in place by now, since each #ifdef in the shared text is decided where the
  // compiler meets it.
  source += prelude;
  if (standard_material) source += standard_material_block;
  source += "#line 1 1\n";
  source += body;
  return source;
}

}  // namespace engine::render_shaders
