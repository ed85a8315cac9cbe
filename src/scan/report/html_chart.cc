/*
 * Draws one bar chart as a string of HTML and SVG. One pass over the values finds the largest file
 * count and the largest byte count, a second builds the text for the aria-label, and a third
 * writes a row for each value, its two bars scaled against those maxima. Caption, label and title
 * text goes through AppendHtml; class names are added as they are, so they must already be fit for
 * an attribute.
 */
#include "scan/report/html_chart.h"

#include <algorithm>

#include "scan/report/html_text.h"
#include "util/text.h"

namespace tova::scan {

namespace {

// The geometry, in CSS pixels.
constexpr int kWidth = 560;
constexpr int kRow = 24;
constexpr int kLabelEnd = 180;  // labels end here, right-aligned
constexpr int kBarStart = 188;
constexpr int kBarMost = 240;
// 188 + 240 + 8 = 436, so the figures clear the longest bar by 8 pixels.
constexpr int kFiguresStart = kBarStart + kBarMost + 8;
constexpr size_t kLabelMost = 28;  // characters; a longer label is cut, whole in its title

// A bar's length: at least one pixel for any share, in whole pixels so the
// page is the same byte for byte.
int64_t BarLength(int64_t value, int64_t most) {
  if (value <= 0 || most <= 0) return 0;
  // Adding half of most rounds to the nearest pixel: 1 of 3 gives (240 + 1) / 3 = 80. 1 of 1000
  // gives 740 / 1000 = 0, which the max lifts to 1.
  return std::max<int64_t>(1, (value * kBarMost + most / 2) / most);
}

// The label cut to kLabelMost characters (not bytes), "…" ending a cut one.
std::string ShortLabel(const std::string& label) {
  size_t characters = 0;
  for (size_t at = 0; at < label.size(); ++at) {
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so only the other bytes are
    // counted. The cut falls before the first byte of the 29th character, not inside one.
    if ((static_cast<unsigned char>(label[at]) & 0xC0) != 0x80 && ++characters > kLabelMost) {
      return label.substr(0, at) + "\xE2\x80\xA6";
    }
  }
  return label;
}

}  // namespace

std::string BarChart(std::string_view caption, const std::vector<FacetValue>& values,
                     const std::vector<std::string>& bar_class) {
  int64_t most_files = 0;
  int64_t most_bytes = 0;
  for (const FacetValue& v : values) {
    most_files = std::max(most_files, v.files);
    most_bytes = std::max(most_bytes, v.bytes);
  }
  const int height = kRow * static_cast<int>(values.size()) + 4;
  std::string described;
  for (const FacetValue& v : values) {
    described += (described.empty() ? "" : "; ") + v.label + ": " + GroupedNumberText(v.files) + " files, " +
                 ShortBytes(v.bytes);
  }
  std::string out = "<figure class=\"chart\"><figcaption>";
  AppendHtml(out, caption);
  out += "</figcaption>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
         std::to_string(height) + "\" width=\"" + std::to_string(kWidth) + "\" height=\"" + std::to_string(height) +
         "\" role=\"img\" aria-label=\"";
  AppendHtml(out, std::string(caption) + ": " + described);
  out += "\">\n";
  for (size_t k = 0; k < values.size(); ++k) {
    const FacetValue& v = values[k];
    // bar_class may be shorter than values: a bar past its end gets no extra class.
    const std::string kind = k < bar_class.size() && !bar_class[k].empty() ? " " + bar_class[k] : "";
    out += "<g transform=\"translate(0," + std::to_string(kRow * static_cast<int>(k)) + ")\"><title>";
    AppendHtml(out, (v.title.empty() ? v.label : v.label + " — " + v.title) + ": " + GroupedNumberText(v.files) +
                        (v.files == 1 ? " file, " : " files, ") + GroupedNumberText(v.bytes) + " bytes");
    out += "</title><text x=\"" + std::to_string(kLabelEnd) + "\" y=\"15\" class=\"label\">";
    AppendHtml(out, ShortLabel(v.label));
    out += "</text><rect x=\"" + std::to_string(kBarStart) + "\" y=\"5\" width=\"" +
           std::to_string(BarLength(v.files, most_files)) + "\" height=\"11\" class=\"bar" + kind + "\"/>";
    out += "<rect x=\"" + std::to_string(kBarStart) + "\" y=\"17\" width=\"" +
           std::to_string(BarLength(v.bytes, most_bytes)) + "\" height=\"3\" class=\"bytes\"/>";
    out += "<text x=\"" + std::to_string(kFiguresStart) + "\" y=\"15\" class=\"figure\">" + GroupedNumberText(v.files) +
           " · " + ShortBytes(v.bytes) + "</text></g>\n";
  }
  return out + "</svg></figure>\n";
}

}  // namespace tova::scan
