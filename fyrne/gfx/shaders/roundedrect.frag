#version 450

// A rectangle with four corner radii, four border widths and an edge softened over Sigma, all
// in the rectangle's own units; the texture coordinate runs from (0, 0) at the top left to
// (1, 1) at the bottom right.
layout(set = 3, binding = 0) uniform UniformBlock {
  vec4 FillColor;
  vec4 BorderColor;
  vec2 Size;
  float Sigma;
  float Reserved;
  vec4 CornerRadii;   // top left, top right, bottom right, bottom left
  vec4 BorderWidths;  // left, top, right, bottom
};

layout(location = 0) noperspective in vec2 inTexCoord;
layout(location = 0) out vec4 outColor;

// Signed distance from p to the box lo..hi whose corners are rounded with r (tl, tr, br, bl).
float boxDistance(vec2 p, vec2 lo, vec2 hi, vec4 r) {
  if (p.x <= lo.x + r.x && p.y <= lo.y + r.x) {
    return length(p - (lo + r.x)) - r.x;
  }
  if (p.x >= hi.x - r.y && p.y <= lo.y + r.y) {
    return length(p - vec2(hi.x - r.y, lo.y + r.y)) - r.y;
  }
  if (p.x >= hi.x - r.z && p.y >= hi.y - r.z) {
    return length(p - (hi - r.z)) - r.z;
  }
  if (p.x <= lo.x + r.w && p.y >= hi.y - r.w) {
    return length(p - vec2(lo.x + r.w, hi.y - r.w)) - r.w;
  }
  vec2 e = max(lo - p, p - hi);
  return min(0.0, max(e.x, e.y)) + length(max(e, vec2(0.0)));
}

void main() {
  vec2 p = inTexCoord * Size;
  vec4 r = CornerRadii;
  vec4 b = BorderWidths;
  float dOut = boxDistance(p, vec2(0.0), Size, r);
  vec4 innerRadii = max(vec4(0.0), r - vec4(max(b.x, b.y), max(b.y, b.z), max(b.z, b.w), max(b.w, b.x)));
  float dIn = boxDistance(p, b.xy, Size - b.zw, innerRadii);

  vec4 fill = vec4(pow(FillColor.rgb, vec3(2.2)), FillColor.a);
  vec4 border = vec4(pow(BorderColor.rgb, vec3(2.2)), BorderColor.a);
  float halfSigma = Sigma * 0.5;
  vec4 color = fill;
  if (dIn != dOut) {
    color = mix(border, fill, 1.0 - smoothstep(-halfSigma, halfSigma, dIn));
  }
  float alpha = color.a * (1.0 - smoothstep(-halfSigma, halfSigma, dOut));
  outColor = vec4(pow(color.rgb, vec3(1.0 / 2.2)) * alpha, alpha);
}
