#version 450

// 5 x 5 Gaussian; ScaleX and ScaleY are the distances between two taps in texture coordinates.
layout(set = 2, binding = 0) uniform sampler2D Texture;
layout(set = 3, binding = 0) uniform UniformBlock {
  vec4 BlendColor;
  float ScaleX;
  float ScaleY;
};

layout(location = 0) in vec2 inTexCoord;
layout(location = 1) in vec4 inColor;
layout(location = 0) out vec4 outColor;

const float kWeights[25] = float[25](
  1.0, 4.0, 7.0, 4.0, 1.0,
  4.0, 16.0, 26.0, 16.0, 4.0,
  7.0, 26.0, 41.0, 26.0, 7.0,
  4.0, 16.0, 26.0, 16.0, 4.0,
  1.0, 4.0, 7.0, 4.0, 1.0);

void main() {
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      vec2 offset = vec2(float(j - 2) * ScaleX, float(i - 2) * ScaleY);
      sum += textureLod(Texture, inTexCoord + offset, 0.0) * (kWeights[i * 5 + j] / 273.0);
    }
  }
  vec4 c = sum * BlendColor * inColor;
  outColor = vec4(c.rgb * c.a, c.a);
}
