#version 450

// One colour as it is, unblended: the clear of the part of a target that a frame drawn in part
// draws again.
layout(set = 3, binding = 0) uniform UniformBlock {
  vec4 FillColor;
};

layout(location = 0) out vec4 outColor;

void main() {
  outColor = FillColor;
}
