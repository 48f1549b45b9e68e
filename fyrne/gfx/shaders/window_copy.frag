#version 450

// The source's texel under the fragment, unfiltered: the window shows the layer pixel for pixel.
layout(set = 2, binding = 0) uniform sampler2D Texture;

layout(location = 0) out vec4 outColor;

void main() {
  outColor = texelFetch(Texture, ivec2(gl_FragCoord.xy), 0);
}
