#version 450

layout(set = 3, binding = 0) uniform UniformBlock {
  vec4 BlendColor;
};

layout(location = 0) in vec4 inColor;
layout(location = 0) out vec4 outColor;

void main() {
  vec4 c = BlendColor * inColor;
  outColor = vec4(c.rgb * c.a, c.a);
}
