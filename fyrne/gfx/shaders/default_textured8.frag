#version 450

// One-channel textures: the red channel is the coverage.
layout(set = 2, binding = 0) uniform sampler2D Texture;
layout(set = 3, binding = 0) uniform UniformBlock {
  vec4 BlendColor;
};

layout(location = 0) in vec2 inTexCoord;
layout(location = 1) in vec4 inColor;
layout(location = 0) out vec4 outColor;

void main() {
  vec4 c = BlendColor * inColor;
  float a = c.a * texture(Texture, inTexCoord).r;
  outColor = vec4(c.rgb * a, a);
}
