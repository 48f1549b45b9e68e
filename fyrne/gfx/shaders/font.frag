#version 450

// One-channel glyph atlas. Light text gets a flatter coverage curve (exponent 1 for black down
// to 1/2 for white), so it does not look thinner than dark text.
layout(set = 2, binding = 0) uniform sampler2DArray Texture;
layout(set = 3, binding = 0) uniform UniformBlock {
  vec4 BlendColor;
};

layout(location = 0) in vec3 inTexCoord;
layout(location = 0) out vec4 outColor;

void main() {
  float coverage = texture(Texture, vec3(inTexCoord.xy, floor(inTexCoord.z + 0.5))).r;
  float luminance = clamp(dot(BlendColor.rgb, vec3(0.2126, 0.7152, 0.0722)), 0.0, 1.0);
  float a = BlendColor.a * pow(coverage, 1.0 / (1.0 + luminance));
  outColor = vec4(BlendColor.rgb * a, a);
}
