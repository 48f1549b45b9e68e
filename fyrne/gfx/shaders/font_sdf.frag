#version 450

// Signed-distance glyph atlas: the edge lies at 0.5.
layout(set = 2, binding = 0) uniform sampler2DArray Texture;
layout(set = 3, binding = 0) uniform UniformBlock {
  vec4 BlendColor;
};

layout(location = 0) in vec3 inTexCoord;
layout(location = 0) out vec4 outColor;

void main() {
  float distance = texture(Texture, vec3(inTexCoord.xy, floor(inTexCoord.z + 0.5))).r;
  float a = BlendColor.a * smoothstep(11.0 / 24.0, 13.0 / 24.0, distance);
  outColor = vec4(BlendColor.rgb * a, a);
}
