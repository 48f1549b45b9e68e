#version 450

// Hue, saturation and value of the textured colour changed; hue runs from 0 to 1.
layout(set = 2, binding = 0) uniform sampler2D Texture;
layout(set = 3, binding = 0) uniform UniformBlock {
  vec4 BlendColor;
  float HueShift;
  float Saturation;
  float Lightness;
};

layout(location = 0) in vec2 inTexCoord;
layout(location = 1) in vec4 inColor;
layout(location = 0) out vec4 outColor;

vec3 rgbToHsv(vec3 c) {
  const vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
  vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y);
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}

vec3 hsvToRgb(vec3 hsv) {
  vec3 p = abs(fract(hsv.x + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
  return hsv.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), hsv.y);
}

void main() {
  vec4 c = inColor * texture(Texture, inTexCoord);
  vec3 hsv = rgbToHsv(c.rgb);
  hsv = vec3(fract(hsv.x + HueShift), hsv.y * Saturation, hsv.z * Lightness);
  c = vec4(hsvToRgb(hsv), c.a) * BlendColor;
  outColor = vec4(c.rgb * c.a, c.a);
}
