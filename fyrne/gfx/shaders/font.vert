#version 450

// mvp holds the context's row-major matrix for row vectors; read column-major it is the same
// transform applied to column vectors.
layout(set = 1, binding = 0) uniform UniformBlock {
  mat4 mvp;
};

layout(location = 0) in vec3 inPosition;
// (u, v, atlas layer)
layout(location = 1) in vec3 inTexCoord;

layout(location = 0) out vec3 outTexCoord;

void main() {
  outTexCoord = inTexCoord;
  gl_Position = mvp * vec4(inPosition, 1.0);
}
