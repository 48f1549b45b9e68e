#version 450

// RGBA glyph atlas (colour glyphs).
layout(set = 2, binding = 0) uniform sampler2DArray Texture;
layout(set = 3, binding = 0) uniform UniformBlock {
  vec4 BlendColor;
};

layout(location = 0) in vec3 inTexCoord;
layout(location = 0) out vec4 outColor;

void main() {
  vec4 c = BlendColor * texture(Texture, vec3(inTexCoord.xy, floor(inTexCoord.z + 0.5)));
  outColor = vec4(c.rgb * c.a, c.a);
}
