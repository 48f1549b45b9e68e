#version 450

// mvp holds the context's row-major matrix for row vectors; read column-major it is the same
// transform applied to column vectors.
layout(set = 1, binding = 0) uniform UniformBlock {
  mat4 mvp;
};

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec4 inColor;

layout(location = 0) out vec2 outTexCoord;
layout(location = 1) out vec4 outColor;

void main() {
  outTexCoord = inTexCoord;
  outColor = inColor;
  gl_Position = mvp * vec4(inPosition, 1.0);
}
