#include "diagram/canvas.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QThread>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "diagram/clip.h"
#include "diagram/colors.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr double kPrinterWidthStep = 10.0;  // logical units (0.01 mm) per width step

Qt::PenStyle QtPenStyle(std::uint8_t code) {
  switch (code) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

// Dash patterns of the thin pens on an image, in pixels (on, off, ...).
struct DashPattern {
  std::array<bool, 24> on{};
  // From each place, the pixels to the end of its dash or gap.
  std::array<int, 24> left{};
  int length = 1;
  std::uint32_t mask = 0;  // bit i set where `on[i]`
};

DashPattern MakePattern(std::initializer_list<int> runs) {
  DashPattern p;
  int pos = 0;
  bool on = true;
  for (int r : runs) {
    for (int i = 0; i < r; ++i) p.on[std::size_t(pos++)] = on;
    on = !on;
  }
  p.length = pos;
  for (int i = 0; i < pos; ++i)
    if (p.on[std::size_t(i)]) p.mask |= std::uint32_t(1) << i;
  for (int i = pos; i-- > 0;)
    p.left[std::size_t(i)] =
        i + 1 < pos && p.on[std::size_t(i + 1)] == p.on[std::size_t(i)] ? p.left[std::size_t(i + 1)] + 1 : 1;
  return p;
}

// Made once at start-up: asked for at every pen change, and looked up by
// place.
const DashPattern kPatterns[] = {
    MakePattern({1}),                    // solid (unused)
    MakePattern({18, 6}),                // dash
    MakePattern({3, 3}),                 // dot
    MakePattern({9, 6, 3, 6}),           // dash-dot
    MakePattern({9, 3, 3, 3, 3, 3}),     // dash-dot-dot
};

const DashPattern& PatternFor(std::uint8_t code) { return kPatterns[code < 5 ? code : 0]; }

// The code of a pattern of PatternFor (0 for none, solid).
int PatternCode(const DashPattern* dash) { return dash ? int(dash - kPatterns) : 0; }

quint32 Rgb(std::int32_t color) {
  if (color < 0) return ToQColor(color).rgb() | 0xFF000000u;
  const auto v = std::uint32_t(color);
  return 0xFF000000u | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// Smallest whole number not below v, and largest not above it, for values
// well inside the range of a long long (the library call is slow).
inline double CeilD(double v) {
  const auto i = static_cast<long long>(v);
  return double(i + (double(i) < v));
}
inline double FloorD(double v) {
  const auto i = static_cast<long long>(v);
  return double(i - (double(i) > v));
}

// Rows of the upper half of an ellipse the pixel writer works on the stack.
constexpr int kSmallRows = 256;

// Beyond this radius (device units) an ellipse is no longer handed to the
// painter whole: its curve approximation strays by pixels, and the arc that
// can be seen is a tiny part of it.
constexpr double kLargeRadius = 8192;

// The part of a large ellipse near the clip area as one polyline in device
// units: its left and right points on every row of the area widened by
// `margin`, up the left side and down the right. A point beyond the widened
// area is held to its edge, where its pen cannot reach the area; the line
// stays within a row's height of the curve.
std::vector<QPointF> LargeEllipsePath(double cx, double cy, double rx, double ry, QRectF clip,
                                      double margin) {
  std::vector<QPointF> left, right;
  const QRectF area = clip.adjusted(-margin, -margin, margin, margin);
  const double y0 = std::max(cy - ry, area.top()), y1 = std::min(cy + ry, area.bottom());
  if (!(y0 <= y1) || rx <= 0 || ry <= 0) return {};
  auto at = [&](double y) {
    const double d = std::clamp((y - cy) / ry, -1.0, 1.0);
    const double half = rx * std::sqrt(1.0 - d * d);
    left.emplace_back(std::clamp(cx - half, area.left(), area.right()), y);
    right.emplace_back(std::clamp(cx + half, area.left(), area.right()), y);
  };
  at(y0);
  for (double y = std::floor(y0) + 1; y < y1; ++y) at(y);
  if (y1 > y0) at(y1);
  std::vector<QPointF> path(left.rbegin(), left.rend());
  path.insert(path.end(), right.begin(), right.end());
  return path;
}

// The box through the outermost of n device points.
QRectF BoundsOf(const QPoint* p, qsizetype n) {
  int l = p[0].x(), r = l, t = p[0].y(), b = t;
  for (qsizetype i = 1; i < n; ++i) {
    l = std::min(l, p[i].x());
    r = std::max(r, p[i].x());
    t = std::min(t, p[i].y());
    b = std::max(b, p[i].y());
  }
  return QRectF(QPointF(l, t), QPointF(r, b));
}

// A small direct-mapped table in front of a cache of figures by key: the
// same few sizes come again and again, and a slot is found quicker than a
// node of the map. The map's nodes stay in place until it is cleared, and
// the table is cleared with it.
template <class T>
struct RecentFigures {
  struct Slot {
    quint64 key = ~0ull;
    const T* value = nullptr;
  };
  std::array<Slot, 256> slots{};
  Slot& slot(quint64 key) { return slots[std::size_t((key * 0x9E3779B97F4A7C15ull) >> 56)]; }
  const T* find(quint64 key) {
    const Slot& s = slot(key);
    return s.key == key ? s.value : nullptr;
  }
  const T& keep(quint64 key, const T& value) {
    Slot& s = slot(key);
    s.key = key;
    s.value = &value;
    return value;
  }
  void clear() { slots.fill(Slot{}); }
};

// Asks for the pixels of a large image to lie on huge pages (2 MiB on
// Linux). The drawing goes down the rows: a steep line or an outline meets
// a new page at every row, and with small pages the processor runs out of
// entries for them on an image the size of a screen, which costs more than
// the writing itself. The pixels are not changed. Pages not yet in place
// become huge ones when first written; pages in place are moved onto huge
// pages at once where the system can (a single time for a buffer already
// on them).
void PreferHugePages(uchar* bits, qsizetype bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  const std::uintptr_t begin = (std::uintptr_t(bits) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (std::uintptr_t(bits) + std::uintptr_t(bytes)) & ~(kHuge - 1);
  if (end <= begin) return;
  void* const p = reinterpret_cast<void*>(begin);
  if (madvise(p, end - begin, MADV_HUGEPAGE) != 0) return;
#if defined(MADV_COLLAPSE)
  unsigned char resident = 0;
  if (mincore(p, 4096, &resident) == 0 && (resident & 1)) madvise(p, end - begin, MADV_COLLAPSE);
#endif
#else
  (void)bits;
  (void)bytes;
#endif
}

}  // namespace

// The outline runs of the upper-left quarter of the ellipse that fills a
// box of w × h pixels at the image's corner: on row i, pixels a[i]..e[i].
struct OvalRuns {
  std::vector<int> a, e;
};

const OvalRuns& SmallOvalRuns(int w, int h) {
  // Kept per thread for the program's run: a drawing has a few sizes of
  // circles and markers, met again at every redraw.
  thread_local std::unordered_map<quint64, OvalRuns> cache;
  const quint64 key = (quint64(quint32(w)) << 32) | quint32(h);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() > 1024) cache.clear();
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, rx = w / 2.0, ry = h / 2.0;
  const int mid = (w - 1) / 2, n = (h - 1) / 2 + 1;
  OvalRuns runs;
  runs.a.resize(std::size_t(n));
  runs.e.resize(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    const double d = (double(i) - cy) / ry;
    const double half = rx * std::sqrt(std::max(0.0, 1.0 - d * d));
    runs.a[std::size_t(i)] = int(CeilD(cx - half - 1e-9));
    runs.e[std::size_t(i)] =
        i == 0 ? mid : std::min(mid, std::max(runs.a[std::size_t(i)], runs.a[std::size_t(i) - 1] - 1));
  }
  return cache.emplace(key, std::move(runs)).first->second;
}

// The rows of the filled ellipse of a box of w × h pixels at the image's
// corner: on row i, pixels x0[i]..x1[i] (none when x1[i] < x0[i]).
struct OvalFill {
  std::vector<int> x0, x1;
};

const OvalFill& SmallOvalFill(int w, int h) {
  thread_local std::unordered_map<quint64, OvalFill> cache;
  thread_local RecentFigures<OvalFill> recent;
  const quint64 key = (quint64(quint32(w)) << 32) | quint32(h);
  if (const OvalFill* r = recent.find(key)) return *r;
  auto it = cache.find(key);
  if (it != cache.end()) return recent.keep(key, it->second);
  if (cache.size() > 1024) {
    cache.clear();
    recent.clear();
  }
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, rx = w / 2.0, ry = h / 2.0;
  OvalFill f;
  f.x0.assign(std::size_t(std::max(h, 0)), 0);
  f.x1.assign(std::size_t(std::max(h, 0)), -1);
  for (int i = 0; i < h; ++i) {
    double half = rx;
    if (ry > 0) {
      const double d = (double(i) - cy) / ry;
      if (d * d > 1.0) continue;
      half = rx * std::sqrt(1.0 - d * d);
    }
    const double x0 = CeilD(cx - half - 1e-9), x1 = FloorD(cx + half + 1e-9);
    if (x0 > x1) continue;
    f.x0[std::size_t(i)] = int(x0);
    f.x1[std::size_t(i)] = int(x1);
  }
  return recent.keep(key, cache.emplace(key, std::move(f)).first->second);
}

// The outline pixels of the ellipse that fills a box of w × h pixels at the
// image's corner (w, h ≥ 2), as runs of rows: with a dash pattern, the
// dashes of the walk counter-clockwise from the top that starts at `phase`
// of the pattern, and the phase it ends at.
struct OvalStroke {
  struct Span {
    int y, x, len;
  };
  std::vector<Span> spans;
  int phase = 0;
  // Every pixel of the spans as its offset from the box's corner in an
  // image of `stride` pixels a row, made for the first image drawn on: the
  // pixels of one outline all take the pen's colour, so they are written
  // one by one in any order, without a branch on the spans' lengths (most
  // are a pixel or two long, and their ends are hard to predict).
  mutable qsizetype stride = 0;
  mutable std::vector<std::int32_t> offsets;
  const std::vector<std::int32_t>& OffsetsFor(qsizetype s) const {
    if (stride != s || offsets.empty()) {
      offsets.clear();
      for (const Span& sp : spans)
        for (int k = 0; k < sp.len; ++k) offsets.push_back(std::int32_t(sp.y * s + sp.x + k));
      stride = s;
    }
    return offsets;
  }
};

const OvalStroke& SmallOvalStroke(int w, int h, const DashPattern* dash, int phase) {
  thread_local std::unordered_map<quint64, OvalStroke> cache;
  thread_local RecentFigures<OvalStroke> recent;
  const int style = PatternCode(dash);
  const quint64 key = (quint64(quint32(w)) << 36) | (quint64(quint32(h)) << 12) |
                      (quint64(style) << 8) | quint64(quint32(phase) & 0xFF);
  if (const OvalStroke* r = recent.find(key)) return *r;
  auto it = cache.find(key);
  if (it != cache.end()) return recent.keep(key, it->second);
  if (cache.size() > 512) {
    cache.clear();
    recent.clear();
  }
  const OvalRuns& runs = SmallOvalRuns(w, h);
  const int n = int(runs.a.size());
  const int* a = runs.a.data();
  const int* e = runs.e.data();
  // Mirror sums x' = x2 − x, y' = y2 − y; an even sum has a middle column
  // (row) that is its own mirror.
  const int x2 = w - 1, y2 = h - 1, m = (w - 1) / 2, ym = (h - 1) / 2;
  const bool midCol = x2 % 2 == 0, midRow = y2 % 2 == 0;
  OvalStroke f;
  auto add = [&](int y, int x0, int x1) {
    if (x0 <= x1) f.spans.push_back({y, x0, x1 - x0 + 1});
  };
  if (!dash) {
    for (int i = 0; i < n; ++i) {
      const int re = midCol ? std::min(e[i], m - 1) : e[i];
      for (int y : {i, midRow && i == ym ? -1 : y2 - i}) {
        if (y < 0) continue;
        add(y, a[i], e[i]);
        add(y, x2 - re, x2 - a[i]);
      }
    }
    return recent.keep(key, cache.emplace(key, std::move(f)).first->second);
  }
  const bool* on = dash->on.data();
  const int* left = dash->left.data();
  const int len = dash->length;
  int k = phase;
  // The pattern a dash or a gap at a time.
  auto walk = [&](int y, int x0, int x1, bool leftward) {
    int count = x1 - x0 + 1;
    int x = leftward ? x1 : x0;
    while (count > 0) {
      const int step = std::min(left[k], count);
      if (on[k]) f.spans.push_back({y, leftward ? x - step + 1 : x, step});
      x += leftward ? -step : step;
      count -= step;
      k += step;
      if (k == len) k = 0;
    }
  };
  // Upper left, top to middle; lower left, middle to bottom; lower right,
  // bottom to middle; upper right, middle to top.
  for (int i = 0; i < n; ++i) walk(i, a[i], e[i], true);
  for (int i = n; i-- > 0;)
    if (!(midRow && i == ym)) walk(y2 - i, a[i], e[i], false);
  for (int i = 0; i < n; ++i)
    if (!(midRow && i == ym)) walk(y2 - i, x2 - (midCol ? std::min(e[i], m - 1) : e[i]), x2 - a[i], false);
  for (int i = n; i-- > 0;) walk(i, x2 - (midCol ? std::min(e[i], m - 1) : e[i]), x2 - a[i], true);
  f.phase = k;
  return recent.keep(key, cache.emplace(key, std::move(f)).first->second);
}

// The pixels of a thin line, open polyline or closed outline whose points
// all lie on the image, drawn in copy mode: every pixel takes the pen's
// colour, so the figure is its set of pixels, and that set depends on the
// points relative to the first one, the dash pattern and the image's row
// length only. A redraw (also a scrolled one) draws the same outlines again:
// their pixels are kept as offsets from the first point's pixel and written
// without stepping the lines again.
struct KeptPath {
  std::vector<QPoint> rel;  // the points less the first one
  int style = 0;            // dash pattern code, 0 solid
  bool closed = false;
  qsizetype stride = 0;     // pixels a row of the image the offsets are for
  std::vector<std::int32_t> offsets;
};

struct KeptPaths {
  std::unordered_map<quint64, KeptPath> paths;
  std::size_t offsets = 0;  // held by `paths`, bounded

  static quint64 Key(const QPoint* d, std::size_t n, int style, bool closed, qsizetype stride) {
    quint64 h = (quint64(n) << 8) ^ (quint64(style) << 1) ^ quint64(closed) ^ (quint64(stride) << 32);
    h *= 0x9E3779B97F4A7C15ull;
    const int x0 = d[0].x(), y0 = d[0].y();
    for (std::size_t i = 1; i < n; ++i) {
      const quint64 v = (quint64(quint32(d[i].x() - x0)) << 32) | quint32(d[i].y() - y0);
      h = (h ^ v) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 29;
    }
    return h;
  }
  static bool Same(const KeptPath& k, const QPoint* d, std::size_t n, int style, bool closed,
                   qsizetype stride) {
    if (k.rel.size() != n || k.style != style || k.closed != closed || k.stride != stride) return false;
    const QPoint o = d[0];
    for (std::size_t i = 0; i < n; ++i)
      if (k.rel[i] != d[i] - o) return false;
    return true;
  }
};

KeptPaths& ThreadKeptPaths() {
  thread_local KeptPaths kept;
  return kept;
}

// Writes thin lines and simple fills straight into the pixels of a 32-bit
// image. Lines are drawn from their first point up to, not including, their
// last point; a dash pattern runs on along the segments of one figure.
struct PainterCanvas::Direct {
  uchar* bits = nullptr;
  qsizetype bpl = 0;
  int w = 0, h = 0;
  quint32 penRgb = 0xFF000000u;
  quint32 brushRgb = 0xFFFFFFFFu;
  bool notXor = false;
  const DashPattern* dash = nullptr;  // null: solid
  int dashPos = 0;
  bool extentDependent = false;  // see PainterCanvas::ExtentDependent

  quint32* row(int y) const { return reinterpret_cast<quint32*>(bits + y * bpl); }

  // The pixel of a colour. A system colour is asked of the palette once
  // per canvas: the texts' default colour is one, and is asked for at
  // every label.
  std::array<std::pair<std::int32_t, quint32>, 4> system{};
  int systemCount = 0;
  quint32 rgbOf(std::int32_t color) {
    if (color >= 0) return Rgb(color);
    for (int i = 0; i < systemCount; ++i)
      if (system[std::size_t(i)].first == color) return system[std::size_t(i)].second;
    const quint32 c = Rgb(color);
    if (systemCount < int(system.size())) system[std::size_t(systemCount++)] = {color, c};
    return c;
  }

  void put(quint32* px, quint32 c) const {
    *px = notXor ? (~(c ^ *px)) | 0xFF000000u : c;
  }

  void plot(int x, int y) const {
    if (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h)) put(row(y) + x, penRgb);
  }

  // Pixels x0..x1 of row y in colour c.
  void span(int y, int x0, int x1, quint32 c) const {
    if (unsigned(y) >= unsigned(h)) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w - 1);
    quint32* p = row(y);
    if (notXor) {
      for (int x = x0; x <= x1; ++x) put(p + x, c);
    } else {
      for (int x = x0; x <= x1; ++x) p[x] = c;
    }
  }

  // seg(), or for a segment with both ends beyond one edge of the image
  // (no pixel on it) only the pattern's step on: most segments of a large
  // figure on a small image.
  void segOrSkip(QPoint a, QPoint b) {
    if ((a.x() < 0 && b.x() < 0) || (a.y() < 0 && b.y() < 0) || (a.x() >= w && b.x() >= w) ||
        (a.y() >= h && b.y() >= h)) {
      dashPos += std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
      return;
    }
    seg(a, b);
  }

  // The segment from a toward b, without b.
  void seg(QPoint a, QPoint b) {
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int n = std::max(adx, ady);
    if (n == 0) return;
    if (unsigned(a.x()) < unsigned(w) && unsigned(b.x()) < unsigned(w) &&
        unsigned(a.y()) < unsigned(h) && unsigned(b.y()) < unsigned(h)) {
      if (notXor) {
        run(a, dx, dy, 0, n - 1);
        dashPos += n;
      } else if (!dash && (dx == 0 || dy == 0 || adx == ady)) {
        // Along an axis or a diagonal (the lines of the markers): every
        // step moves the same way.
        const qsizetype step = (dx > 0) - (dx < 0) + ((dy > 0) - (dy < 0)) * (bpl / 4);
        quint32* p = row(a.y()) + a.x();
        const quint32 c = penRgb;
        for (int k = 0; k < n; ++k, p += step) *p = c;
        dashPos += n;
      } else {
        runInside(a, dx, dy, n);
      }
      return;
    }
    // Steps whose pixel may lie on the image (one pixel of margin).
    ClipRange c;
    if (!ClipSegment(a.x(), a.y(), dx, dy, -1.0, w, -1.0, h, c)) {
      dashPos += n;
      return;
    }
    const double t0 = c.t0, t1 = c.t1;
    run(a, dx, dy, std::max(0, int(std::floor(t0 * n)) - 1),
        std::min(n - 1, int(std::ceil(t1 * n)) + 1));
    dashPos += n;
  }

  // The n steps from a along (dx, dy), all of them on the image, in copy
  // mode: the steps of run() without its divisions and clipping, taken a
  // run at a time. Each step moves along the major axis and, when the error
  // term carries, along the minor one too. A line nearer an axis than the
  // diagonal is written as runs of pure major steps ended by one carry; a
  // line nearer the diagonal as runs of diagonal steps ended by one step
  // without a carry (the same error term counted from the other end), so
  // that a run is always at least two pixels and is written with a fixed
  // stride.
  void runInside(QPoint a, int dx, int dy, int n) {
    const int adx = std::abs(dx), ady = std::abs(dy);
    const bool xMajor = adx >= ady;
    const int major = xMajor ? adx : ady;
    const int minor = xMajor ? ady : adx;
    const int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const qsizetype stride = bpl / 4;
    const qsizetype dMaj = xMajor ? sMaj : sMaj * stride;
    const qsizetype dMin = xMajor ? sMin * stride : sMin;
    const int inc = 2 * minor, two = 2 * major;
    // Run stride dA, the step that ends a run dB, and the error term s
    // that ends a run when it reaches `two` after adding incE.
    qsizetype dA, dB;
    int s, incE;
    if (2 * minor <= major) {
      dA = dMaj;
      dB = dMaj + dMin;
      s = major;
      incE = inc;
    } else {
      dA = dMaj + dMin;
      dB = dMaj;
      s = two - 1 - major;
      incE = two - inc;
    }
    quint32* p = row(a.y()) + a.x();
    const quint32 c = penRgb;
    // Pixels left in the current run; the run's last pixel is followed by
    // the step dB.
    auto firstRun = [&]() -> int {
      // An axis or an exact diagonal, or a segment shorter than its first
      // run (most steps of a sampled curve): one run, without a division.
      if (incE == 0 || (long long)s + (long long)n * incE < two) return n;
      const int j = (two - s + incE - 1) / incE;
      s += j * incE - two;
      return j;
    };
    int S = 0;  // the shorter of the two run lengths, once needed
    auto nextRun = [&]() -> int {
      if (S == 0) S = incE > 0 ? two / incE : n;
      const int j = s + S * incE >= two ? S : S + 1;
      s += j * incE - two;
      return j;
    };
    auto write = [&](quint32* q, int m) {
      if (dA == 1) {
        std::fill_n(q, m, c);
      } else if (dA == -1) {
        std::fill_n(q - (m - 1), m, c);
      } else {
        for (int j = 0; j < m; ++j, q += dA) *q = c;
      }
    };
    if (dash) {
      // A dashed line a pixel at a time: the pixels of a gap written to a
      // spare place instead, and the carry taken without a branch, so that
      // neither the pattern nor the runs' ends have to be predicted (most
      // dashed segments are a few pixels of a sampled curve).
      int q = dashPos < dash->length ? dashPos : dashPos % dash->length;
      const int len = dash->length;
      const std::uint32_t mask = dash->mask;
      const int twoM = two;
      int rem = major;
      quint32 spare;
      for (int k = 0; k < n; ++k) {
        quint32* const target = (mask >> q) & 1u ? p : &spare;
        *target = c;
        q = q + 1 == len ? 0 : q + 1;
        rem += inc;
        const int carry = -int(rem >= twoM);
        p += dMaj + (dMin & qsizetype(carry));
        rem -= twoM & carry;
      }
      dashPos = q;
      return;
    }
    if (n >= 8 && incE > 0 && two < 8 * incE) {
      // Runs of a few pixels: a pixel at a time without a branch, the
      // carry chosen rather than jumped over, as the run lengths change
      // too often to be predicted.
      const qsizetype dBoth = dMaj + dMin;
      const int back = inc - two;
      int rem = major;
      for (int k = 0; k < n; ++k) {
        *p = c;
        const int t = rem + back;
        const bool carry = t >= 0;
        rem = carry ? t : rem + inc;
        p += carry ? dBoth : dMaj;
      }
      dashPos += n;
      return;
    }
    int left = firstRun();
    dashPos += n;
    for (int k = 0; k < n;) {
      const int m = std::min(left, n - k);
      write(p, m);
      k += m;
      if (m == left) {
        p += dA * (m - 1) + dB;
        if (k < n) left = nextRun();
      } else {
        p += dA * m;
        left -= m;
      }
    }
  }

  // Steps k0..k1 of the steps from a along (dx, dy).
  void run(QPoint a, int dx, int dy, int k0, int k1) {
    const int adx = std::abs(dx), ady = std::abs(dy);
    const bool xMajor = adx >= ady;
    const int major = xMajor ? adx : ady;
    const int minor = xMajor ? ady : adx;
    const int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const long long twoMaj = 2LL * major;
    const long long num = 2LL * minor * k0 + major;
    Stepper st{int(num / twoMaj), num % twoMaj, 2LL * minor, twoMaj};
    const int pos = dash ? (dashPos + k0) % dash->length : 0;
    // Unclipped runs write through a pixel pointer.
    const int xs = xMajor ? a.x() + sMaj * k0 : a.x() + sMin * st.m;
    const int ys = xMajor ? a.y() + sMin * st.m : a.y() + sMaj * k0;
    const int xe = xMajor ? a.x() + sMaj * k1 : a.x() + sMin * int((2LL * minor * k1 + major) / twoMaj);
    const int ye = xMajor ? a.y() + sMin * int((2LL * minor * k1 + major) / twoMaj) : a.y() + sMaj * k1;
    const bool inside = unsigned(xs) < unsigned(w) && unsigned(xe) < unsigned(w) &&
                        unsigned(ys) < unsigned(h) && unsigned(ye) < unsigned(h);
    if (inside && !notXor) {
      const qsizetype stride = bpl / 4;
      const qsizetype dMaj = xMajor ? sMaj : sMaj * stride;
      const qsizetype dMin = xMajor ? sMin * stride : sMin;
      quint32* p = row(ys) + xs;
      const quint32 c = penRgb;
      const int count = k1 - k0 + 1;
      if (!dash) {
        for (int k = 0; k < count; ++k) {
          *p = c;
          p += dMaj;
          st.rem += st.inc;
          if (st.rem >= st.twoMaj) {
            st.rem -= st.twoMaj;
            p += dMin;
          }
        }
      } else {
        int q = pos;
        const int len = dash->length;
        const bool* on = dash->on.data();
        for (int k = 0; k < count; ++k) {
          if (on[q]) *p = c;
          if (++q == len) q = 0;
          p += dMaj;
          st.rem += st.inc;
          if (st.rem >= st.twoMaj) {
            st.rem -= st.twoMaj;
            p += dMin;
          }
        }
      }
      return;
    }
    int q = pos;
    long long m = st.m;
    for (int k = k0; k <= k1; ++k) {
      if (!dash || dash->on[std::size_t(q)]) {
        const int u = sMaj * k, v = int(sMin * m);
        if (xMajor)
          plot(a.x() + u, a.y() + v);
        else
          plot(a.x() + v, a.y() + u);
      }
      if (dash && ++q == dash->length) q = 0;
      st.rem += st.inc;
      if (st.rem >= st.twoMaj) {
        st.rem -= st.twoMaj;
        ++m;
      }
    }
  }

  struct Stepper {
    int m;
    long long rem, inc, twoMaj;
  };

  // The ellipse of the device box l..r-1, t..b-1 (a box of any size: the
  // numbers are worked in doubles and only rows on the image are visited).
  // A pixel belongs to it when its centre lies within the ellipse that
  // passes half a pixel beyond the centres of the box's outer pixels, so
  // that the shape fills its box to every edge.
  struct Oval {
    double cx, cy, rx, ry;
    double top, bottom;  // first and last row
    Oval(double l, double t, double r, double b)
        : cx((l + r - 1) / 2.0), cy((t + b - 1) / 2.0), rx((r - l) / 2.0),
          ry((b - t) / 2.0), top(t), bottom(b - 1) {}
    // Pixels [x0, x1] of row y inside the ellipse; false for a row outside.
    bool row(double y, double& x0, double& x1) const {
      if (y < top || y > bottom) return false;
      double half = rx;
      if (ry > 0) {
        const double d = (y - cy) / ry;
        if (d * d > 1.0) return false;
        half = rx * std::sqrt(1.0 - d * d);
      }
      x0 = CeilD(cx - half - 1e-9);
      x1 = FloorD(cx + half + 1e-9);
      return x0 <= x1;
    }
  };

  // Pixels x0..x1 (doubles, of any size) of row y, clipped to the image.
  void spanD(int y, double x0, double x1, quint32 c) const {
    x0 = std::max(x0, 0.0);
    x1 = std::min(x1, double(w - 1));
    if (x0 <= x1) span(y, int(x0), int(x1), c);
  }

  // Filled ellipse of the device box l..r-1, t..b-1.
  void fillEllipse(double l, double t, double r, double b, quint32 c) const {
    if (l >= 0 && t >= 0 && r <= w && b <= h && b - t <= 2 * kSmallRows) {
      // A small figure wholly on the image: its rows kept by size.
      const OvalFill& f = SmallOvalFill(int(r - l), int(b - t));
      const int sl = int(l), st = int(t);
      for (std::size_t i = 0; i < f.x0.size(); ++i)
        if (f.x0[i] <= f.x1[i]) span(st + int(i), sl + f.x0[i], sl + f.x1[i], c);
      return;
    }
    const Oval o(l, t, r, b);
    const double y0 = std::max(o.top, 0.0), y1 = std::min(o.bottom, double(h - 1));
    for (double y = y0; y <= y1; ++y) {
      double x0, x1;
      if (o.row(y, x0, x1)) spanD(int(y), x0, x1, c);
    }
  }

  // True when the image and a pixel round it lie wholly inside the ellipse
  // of the device box l..r-1, t..b-1: every pixel there and its neighbours
  // belong to the filled shape, so none of its outline is on the image.
  // The shape is convex: its four corners tell.
  bool insideEllipse(double l, double t, double r, double b) const {
    if (r - l < 2 || b - t < 2) return false;
    const Oval o(l, t, r, b);
    for (double y : {-2.0, double(h) + 1})
      for (double x : {-2.0, double(w) + 1}) {
        const double u = (x - o.cx) / o.rx, v = (y - o.cy) / o.ry;
        if (!(u * u + v * v < 1.0 - 1e-9)) return false;
      }
    return true;
  }

  // Outline pixels x0..x1 of row y in the upper-left quarter.
  struct Run {
    int y;
    long long x0, x1;
  };

  // Pixels x0..x1 of row y (any size) in the pen's colour, clipped.
  void spanL(long long y, long long x0, long long x1) const {
    if (y < 0 || y >= h) return;
    x0 = std::max(x0, 0LL);
    x1 = std::min(x1, (long long)w - 1);
    if (x0 <= x1) span(int(y), int(x0), int(x1), penRgb);
  }

  // The outline of the ellipse in the device box: the pixels of the filled
  // shape that have a neighbour outside it, so that the outline is round
  // at every size and meets the fill exactly. The upper-left quarter is
  // worked out and mirrored to the other three. A solid pen writes the
  // runs; a dashed one walks them counter-clockwise from the top, as the
  // figure is traced on a page.
  void strokeEllipse(double l, double t, double r, double b) {
    if (r - l < 2 || b - t < 2) {
      // A box one pixel wide or high: the box itself.
      const double y1 = std::min(std::max(b - 1, t), double(h - 1));
      for (double y = std::max(t, 0.0); y <= y1; ++y) spanD(int(y), l, std::max(r - 1, l), penRgb);
      return;
    }
    const Oval o(l, t, r, b);
    // Mirror sums: x' = X2 − x, y' = Y2 − y; an even sum has a middle
    // column (row) that is its own mirror.
    const long long X2 = (long long)(l + r - 1), Y2 = (long long)(t + b - 1);
    // Halves rounded down, left of the image too.
    auto half = [](long long v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
    const long long mid = half(X2);          // last column of the left half
    const long long top = (long long)t, yMid = half(Y2);  // rows of the upper half
    const bool midCol = X2 % 2 == 0, midRow = Y2 % 2 == 0;
    auto leftEnd = [&](long long y) {
      const double d = (double(y) - o.cy) / o.ry;
      const double half = o.rx * std::sqrt(std::max(0.0, 1.0 - d * d));
      return (long long)CeilD(o.cx - half - 1e-9);
    };
    // A small figure wholly on the image (markers, most circles): the rows
    // straight through the pixels, without clipping.
    if (!notXor && l >= 0 && t >= 0 && r <= w && b <= h && yMid - top < kSmallRows) {
      // The pixels depend on the box's size, the pattern and its phase
      // only: kept as runs from the box at the image's corner, and written
      // shifted to this one.
      const OvalStroke& f = SmallOvalStroke(int(r - l), int(b - t), dash, dash ? dashPos % dash->length : 0);
      const int sl = int(l), st = int(t);
      const quint32 c = penRgb;
      quint32* base = row(st) + sl;
      const std::vector<std::int32_t>& off = f.OffsetsFor(bpl / 4);
      const std::int32_t* o = off.data();
      const std::size_t count = off.size();
      for (std::size_t i = 0; i < count; ++i) base[o[i]] = c;
      if (dash) dashPos = f.phase;
      return;
    }
    // Upper rows whose pixels, or whose mirrors', can be on the image; a
    // dashed figure of moderate size is walked whole to keep its phase.
    const bool whole = dash && b - t < 8192;
    if (dash && !whole) extentDependent = true;
    auto wanted = [&](long long y) {
      return whole || (y >= -1 && y <= h) || (Y2 - y >= -1 && Y2 - y <= h);
    };
    runs_.clear();
    long long prevA = 0;
    bool havePrev = false;
    auto emit = [&](long long y, long long a) {
      long long x1 = mid;
      if (y > top) x1 = std::min(mid, std::max(a, (havePrev ? prevA : leftEnd(y - 1)) - 1));
      const Run u{int(std::clamp(y, -2LL << 30, 2LL << 30)), a, x1};
      if (!dash) {
        // Left and right halves of the row and of its mirror.
        const long long rx1 = midCol ? std::min(x1, mid - 1) : x1;
        spanL(u.y, a, x1);
        if (a <= rx1) spanL(u.y, X2 - rx1, X2 - a);
        if (!(midRow && y == yMid)) {
          spanL(Y2 - y, a, x1);
          if (a <= rx1) spanL(Y2 - y, X2 - rx1, X2 - a);
        }
      } else {
        runs_.push_back(u);
      }
    };
    // Visible rows come in at most two ranges (direct and mirrored); the
    // upper half is visited in order, skipping what cannot be seen.
    for (long long y = top; y <= yMid; ++y) {
      if (!wanted(y)) {
        havePrev = false;
        // Jump to the next wanted row.
        long long next = yMid + 1;
        if (y < -1) next = std::min(next, -1LL);
        if (Y2 - y > h) next = std::min(next, Y2 - h);
        if (next <= y) next = y + 1;
        y = next - 1;
        continue;
      }
      const long long a = leftEnd(y);
      emit(y, a);
      prevA = a;
      havePrev = true;
    }
    if (!dash) return;

    int q = dashPos % dash->length;
    const int len = dash->length;
    auto walk = [&](long long y, long long x0, long long x1, bool leftward) {
      if (x0 > x1) return;
      const long long n = x1 - x0 + 1;
      if (y < 0 || y >= h || x1 < 0 || x0 >= w) {
        q = int((q + n) % len);
        return;
      }
      quint32* p = row(int(y));
      const bool* on = dash->on.data();
      if (x0 >= 0 && x1 < w && !notXor) {
        // The whole run on the image: straight through the row.
        const quint32 c = penRgb;
        quint32* px = p + (leftward ? x1 : x0);
        const int step = leftward ? -1 : 1;
        for (long long k = 0; k < n; ++k, px += step) {
          if (on[q]) *px = c;
          if (++q == len) q = 0;
        }
        return;
      }
      for (long long k = 0; k < n; ++k) {
        const long long x = leftward ? x1 - k : x0 + k;
        if (on[q] && x >= 0 && x < w) put(p + x, penRgb);
        if (++q == len) q = 0;
      }
    };
    const auto count = runs_.size();
    // Upper left, top to middle; lower left, middle to bottom.
    for (std::size_t i = 0; i < count; ++i) walk(runs_[i].y, runs_[i].x0, runs_[i].x1, true);
    for (std::size_t i = count; i-- > 0;) {
      const Run& u = runs_[i];
      if (midRow && u.y == yMid) continue;
      walk(Y2 - u.y, u.x0, u.x1, false);
    }
    // Lower right, bottom to middle; upper right, middle to top.
    for (std::size_t i = 0; i < count; ++i) {
      const Run& u = runs_[i];
      if (midRow && u.y == yMid) continue;
      const long long x1 = midCol ? std::min(u.x1, mid - 1) : u.x1;
      walk(Y2 - u.y, X2 - x1, X2 - u.x0, false);
    }
    for (std::size_t i = count; i-- > 0;) {
      const Run& u = runs_[i];
      const long long x1 = midCol ? std::min(u.x1, mid - 1) : u.x1;
      walk(u.y, X2 - x1, X2 - u.x0, true);
    }
    dashPos = q;
  }

  // The pixels of the segment from a toward b, without b, as offsets from
  // the pixel `origin` in rows of `stride` pixels, the pattern starting at
  // place q (left at the place after the segment): the steps of run() from
  // its first step, the pixels of runInside().
  void recordSeg(QPoint a, QPoint b, QPoint origin, qsizetype stride, int& q,
                 std::vector<std::int32_t>& out) const {
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int n = std::max(adx, ady);
    if (n == 0) return;
    const bool xMajor = adx >= ady;
    const int major = xMajor ? adx : ady;
    const int minor = xMajor ? ady : adx;
    const int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const qsizetype dMaj = xMajor ? sMaj : sMaj * stride;
    const qsizetype dMin = xMajor ? sMin * stride : sMin;
    const long long inc = 2LL * minor, two = 2LL * major;
    long long rem = major;
    qsizetype off = qsizetype(a.y() - origin.y()) * stride + (a.x() - origin.x());
    for (int k = 0; k < n; ++k) {
      if (!dash || dash->on[std::size_t(q)]) out.push_back(std::int32_t(off));
      if (dash && ++q == dash->length) q = 0;
      off += dMaj;
      rem += inc;
      if (rem >= two) {
        rem -= two;
        off += dMin;
      }
    }
  }

  // The figure of the segments between the device points d (and from the
  // last back to the first when closed), from its pixels kept when every
  // point lies on the image and the pen copies; false (nothing drawn) when
  // the figure is not one to keep.
  bool keptPath(const QPoint* d, std::size_t n, bool closed) {
    if (notXor || n < 2) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (unsigned(d[i].x()) >= unsigned(w) || unsigned(d[i].y()) >= unsigned(h)) return false;
    const qsizetype stride = bpl / 4;
    // Offsets of 32 bits reach across any image of a sane size.
    if (stride * qsizetype(h) >= (qsizetype(1) << 31)) return false;
    const int style = PatternCode(dash);
    KeptPaths& kept = ThreadKeptPaths();
    const quint64 key = KeptPaths::Key(d, n, style, closed, stride);
    auto it = kept.paths.find(key);
    if (it == kept.paths.end() || !KeptPaths::Same(it->second, d, n, style, closed, stride)) {
      // Figures of a few screens' worth of pixels at most, a few full-HD
      // frames of them.
      long long steps = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const QPoint e = i + 1 < n ? d[i + 1] : d[0];
        if (i + 1 < n || closed) steps += std::max(std::abs(e.x() - d[i].x()), std::abs(e.y() - d[i].y()));
      }
      if (steps > 4'000'000) return false;
      if (kept.offsets > 4'000'000) {
        kept.paths.clear();
        kept.offsets = 0;
        it = kept.paths.end();
      }
      KeptPath k;
      k.style = style;
      k.closed = closed;
      k.stride = stride;
      k.rel.resize(n);
      for (std::size_t i = 0; i < n; ++i) k.rel[i] = d[i] - d[0];
      int q = 0;
      for (std::size_t i = 0; i + 1 < n; ++i) recordSeg(d[i], d[i + 1], d[0], stride, q, k.offsets);
      if (closed) recordSeg(d[n - 1], d[0], d[0], stride, q, k.offsets);
      k.offsets.shrink_to_fit();
      if (it != kept.paths.end()) kept.offsets -= it->second.offsets.size();
      kept.offsets += k.offsets.size();
      it = kept.paths.insert_or_assign(key, std::move(k)).first;
    }
    quint32* const base = row(d[0].y()) + d[0].x();
    const quint32 c = penRgb;
    const std::int32_t* o = it->second.offsets.data();
    const std::size_t count = it->second.offsets.size();
    for (std::size_t i = 0; i < count; ++i) base[o[i]] = c;
    return true;
  }

  std::vector<Run> runs_;
};

// A text drawn on an opaque box, as the pixels it leaves: the box with
// the glyphs blended over the box colour, ready to be copied by rows, and
// the glyph pixels beyond the box, blended over the image in glyph order
// when drawn. Positions are from the box's top-left pixel; the glyphs
// keep their place to the pixel's quarter at every whole-pixel shift.
struct LabelPixels {
  quint32 box = 0, ink = 0;  // the colours it was made with
  qreal width = 0;           // advance of the text
  int boxW = 0, boxH = 0, baseline = 0;
  std::vector<quint32> pixels;  // boxW × boxH
  struct Beyond {
    int dx, dy;
    quint32 alpha;
  };
  std::vector<Beyond> beyond;
};

// Asks for the pixels of a kept label ahead of their copy.
inline void PrefetchPixels(const LabelPixels& l) {
  const char* p = reinterpret_cast<const char*>(l.pixels.data());
  const std::size_t bytes = l.pixels.size() * sizeof(quint32);
  for (std::size_t i = 0; i < bytes; i += 64) __builtin_prefetch(p + i);
}

// One font at one pixel size: its raw font, the glyph and advance of every
// character met so far, and the coverage of each glyph at each quarter-pixel
// place. Kept for the whole run (per thread): every frame draws with the
// same few fonts.
struct FaceCache {
  QRawFont raw;
  bool usable = false;
  QHash<char16_t, std::pair<quint32, qreal>> map;
  // The coverage of a glyph (8 bits a pixel, cut to its inked box) and the
  // place of its top-left pixel from the glyph's origin on the baseline.
  struct Mask {
    std::vector<uchar> coverage;
    int width = 0, height = 0;
    int left = 0, top = 0;
  };
  QHash<quint64, Mask> masks;

  QHash<QString, std::shared_ptr<LabelPixels>> labels;
  std::size_t labelPixels = 0;  // held by `labels`, bounded
  // The labels met so far by the place of their characters: a drawing
  // labels the same kept strings at every redraw, and a pointer is found
  // quicker than a string is hashed and compared. Each entry's text is
  // held, so that its characters stay in place (and unchanged) while the
  // entry is kept.
  struct Known {
    const QChar* place = nullptr;
    qsizetype size = 0;
    LabelPixels* pixels = nullptr;
  };
  // Open addressing over a power of two of slots, by a multiplicative
  // hash of the place; the texts are held beside, in the order met.
  std::vector<Known> known;
  std::vector<QString> knownTexts;

  static std::size_t Slot(const QChar* place, std::size_t mask) {
    return std::size_t((quint64(quintptr(place)) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }

  // The labels in the order the last drawing asked for them, and how far
  // the current drawing (`drawing`) has come along them: a redraw asks for
  // the same labels in the same order, found here one after another.
  std::vector<Known> order;
  std::size_t cursor = 0;
  std::uint64_t drawing = 0;

  LabelPixels* findLabel(const QString& text, std::uint64_t by) {
    const QChar* place = text.constData();
    if (drawing != by) {
      drawing = by;
      cursor = 0;
    }
    if (cursor < order.size() && order[cursor].place == place && order[cursor].size == text.size()) {
      // A redraw asks for the labels in the order of the last one: the
      // next label's header and the pixels of the one after it are asked
      // for now, while the figures drawn between two labels keep the
      // processor busy, instead of each copy waiting for them.
      if (cursor + 2 < order.size()) __builtin_prefetch(order[cursor + 2].pixels);
      if (cursor + 1 < order.size()) PrefetchPixels(*order[cursor + 1].pixels);
      return order[cursor++].pixels;
    }
    LabelPixels* found = lookup(text);
    if (found) {
      const Known k{place, text.size(), found};
      if (cursor < order.size())
        order[cursor] = k;
      else
        order.push_back(k);
      ++cursor;
    }
    return found;
  }

  LabelPixels* lookup(const QString& text) {
    const QChar* place = text.constData();
    if (!known.empty()) {
      const std::size_t mask = known.size() - 1;
      for (std::size_t i = Slot(place, mask);; i = (i + 1) & mask) {
        const Known& k = known[i];
        if (!k.place) break;
        if (k.place == place && k.size == text.size()) return k.pixels;
      }
    }
    auto it = labels.constFind(text);
    if (it == labels.constEnd()) return nullptr;
    // Texts made anew at every redraw have new places: bounded. The table
    // is kept at most half full.
    if (knownTexts.size() > 4 * std::size_t(labels.size()) + 1024) {
      known.clear();
      knownTexts.clear();
      order.clear();
      cursor = 0;
    }
    if (2 * (knownTexts.size() + 1) > known.size()) {
      std::vector<Known> old;
      old.swap(known);
      known.assign(std::max<std::size_t>(1024, 2 * old.size()), Known{});
      for (const Known& k : old)
        if (k.place) insertKnown(k);
    }
    knownTexts.push_back(text);
    insertKnown(Known{place, text.size(), it->get()});
    return it->get();
  }
  void insertKnown(const Known& k) {
    const std::size_t mask = known.size() - 1;
    std::size_t i = Slot(k.place, mask);
    while (known[i].place) i = (i + 1) & mask;
    known[i] = k;
  }
  void clearLabels() {
    known.clear();
    knownTexts.clear();
    order.clear();
    cursor = 0;
    labels.clear();
    labelPixels = 0;
  }

  // The glyph placed `quarter` quarters of a pixel (0 to 3) right of a
  // whole pixel, drawn once by the painter itself, so that its coverage is
  // the one the painter blends.
  const Mask& mask(quint32 index, int quarter) {
    const quint64 key = (quint64(index) << 2) | quint64(quarter);
    auto it = masks.constFind(key);
    if (it != masks.constEnd()) return *it;
    const QRectF box = raw.boundingRect(index);
    const int left = int(std::floor(box.left())) - 2, top = int(std::floor(box.top())) - 2;
    const int w = std::max(1, int(std::ceil(box.right())) + 3 - left);
    const int h = std::max(1, int(std::ceil(box.bottom())) + 3 - top);
    QImage img(w, h, QImage::Format_Alpha8);
    img.fill(0);
    {
      QPainter p(&img);
      p.setPen(Qt::black);
      QGlyphRun run;
      run.setRawFont(raw);
      run.setGlyphIndexes({index});
      run.setPositions({QPointF(0, 0)});
      p.drawGlyphRun(QPointF(quarter / 4.0 - left, -top), run);
    }
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y) {
      const uchar* line = img.constScanLine(y);
      for (int x = 0; x < w; ++x)
        if (line[x]) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
    }
    Mask m;
    if (x1 >= x0) {
      m.width = x1 - x0 + 1;
      m.height = y1 - y0 + 1;
      m.left = left + x0;
      m.top = top + y0;
      m.coverage.resize(std::size_t(m.width) * std::size_t(m.height));
      for (int y = 0; y < m.height; ++y)
        std::copy_n(img.constScanLine(y0 + y) + x0, m.width, m.coverage.begin() + std::ptrdiff_t(y) * m.width);
    }
    return *masks.insert(key, std::move(m));
  }
};

namespace {

std::shared_ptr<FaceCache> FaceFor(const QFont& px) {
  auto fresh = [&] {
    auto face = std::make_shared<FaceCache>();
    face->raw = QRawFont::fromFont(px);
    face->usable = face->raw.isValid();
    return face;
  };
  // Kept for the program's thread of the windows only, and never freed: the
  // fonts must not outlive the application object at exit.
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return fresh();
  static auto* cache = new QHash<QString, std::shared_ptr<FaceCache>>;
  QHash<QString, std::shared_ptr<FaceCache>>& faces = *cache;
  const QString key = px.key();
  auto it = faces.constFind(key);
  if (it != faces.constEnd()) return *it;
  if (faces.size() > 64) faces.clear();
  auto face = fresh();
  faces.insert(key, face);
  return face;
}

// s·a + d·(255 − a) per channel, divided by 255 as the painter divides.
inline quint32 Blend255(quint32 s, quint32 a, quint32 d) {
  const quint32 b = 255 - a;
  quint32 t = (s & 0xFF00FF) * a + (d & 0xFF00FF) * b;
  t = ((t + ((t >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
  quint32 x = ((s >> 8) & 0xFF00FF) * a + ((d >> 8) & 0xFF00FF) * b;
  x = (x + ((x >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
  return x | t;
}

}  // namespace

// The glyphs of the text being drawn, in the face of the current font.
struct PainterCanvas::Glyphs {
  std::shared_ptr<FaceCache> face;
  QList<quint32> indexes;
  QList<QPointF> positions;
};

PainterCanvas::PainterCanvas(QPainter& painter, CanvasTarget target)
    : painter_(painter), target_(target) {
  static std::atomic<std::uint64_t> canvases{0};
  serial_ = ++canvases;
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  font_.Font = painter_.font();
  QPaintDevice* d = painter_.device();
  if (target_ == CanvasTarget::Screen && d && d->devType() == QInternal::Image &&
      !painter_.hasClipping()) {
    auto* img = static_cast<QImage*>(d);
    const auto f = img->format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
        f == QImage::Format_ARGB32_Premultiplied) {
      direct_ = new Direct;
      direct_->bits = img->bits();
      direct_->bpl = img->bytesPerLine();
      direct_->w = img->width();
      direct_->h = img->height();
      PreferHugePages(direct_->bits, img->sizeInBytes());
    }
  }
  SetPen(pen_);
  brushDirty_ = true;
  if (direct_) direct_->brushRgb = direct_->rgbOf(brush_.Color);
}

PainterCanvas::~PainterCanvas() {
  delete direct_;
  delete metrics_;
  delete glyphs_;
}

FaceCache* PainterCanvas::face() {
  if (!direct_ || !integral_) return nullptr;
  if (!glyphs_) {
    glyphs_ = new Glyphs;
    const QFont& f = font_.Font;
    if (!f.underline() && !f.strikeOut() && !f.overline()) {
      QFont px(f);
      const double size = f.pixelSize() > 0
                              ? f.pixelSize()
                              : f.pointSizeF() * painter_.device()->logicalDpiY() / 72.0;
      px.setPixelSize(std::max(1, int(std::lround(size))));
      glyphs_->face = FaceFor(px);
    }
  }
  return glyphs_->face && glyphs_->face->usable ? glyphs_->face.get() : nullptr;
}

bool PainterCanvas::glyphs(const QString& text, qreal* width) {
  if (!face()) return false;
  Glyphs& g = *glyphs_;
  FaceCache& face = *g.face;
  g.indexes.resize(text.size());
  g.positions.resize(text.size());
  qreal x = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    auto it = face.map.constFind(ch);
    if (it == face.map.constEnd()) {
      const QList<quint32> idx = face.raw.glyphIndexesForString(QString(QChar(ch)));
      if (idx.size() != 1 || idx[0] == 0) return false;
      const QList<QPointF> adv = face.raw.advancesForGlyphIndexes(idx);
      it = face.map.insert(ch, {idx[0], adv.isEmpty() ? 0.0 : adv[0].x()});
    }
    g.indexes[i] = it->first;
    g.positions[i] = QPointF(x, 0);
    x += it->second;
  }
  *width = x;
  return true;
}

void PainterCanvas::noteCut(QRectF box) {
  if (extentDependent_) return;
  const QPaintDevice* d = painter_.device();
  const double m = pen_.Width + 2.0;
  const double l = box.left() - m, t = box.top() - m, r = box.right() + m, b = box.bottom() + m;
  // Wholly beside the image it leaves no pixel; wholly on it, it is not cut.
  if (r < 0 || b < 0 || l > d->width() || t > d->height()) return;
  if (l < 0 || t < 0 || r > d->width() || b > d->height()) extentDependent_ = true;
}

bool PainterCanvas::ExtentDependent() const {
  return extentDependent_ || (direct_ && direct_->extentDependent);
}

bool PainterCanvas::direct() const { return direct_ && integral_ && pen_.Width <= 1; }

void PainterCanvas::SetScreenMapping(int originX, int originY) {
  scale_ = 1.0;
  originX_ = ox_ = originX;
  originY_ = oy_ = originY;
  integral_ = true;
  penDirty_ = true;
  delete metrics_;
  metrics_ = nullptr;
}

void PainterCanvas::SetPrinterMapping() {
  const QPaintDevice* d = painter_.device();
  // Device units per 0.01 mm.
  scale_ = d->logicalDpiX() / 2540.0;
  originX_ = d->width() / 2;
  originY_ = d->height() / 2;
  ox_ = int(originX_);
  oy_ = int(originY_);
  integral_ = false;
  penDirty_ = true;
  delete metrics_;
  metrics_ = nullptr;
}

QPointF PainterCanvas::ToDevice(QPoint p) const {
  return QPointF(originX_ + p.x() * scale_, originY_ - p.y() * scale_);
}

void PainterCanvas::preparePainterPen() {
  if (!penDirty_) return;
  penDirty_ = false;
  QPen pen(ToQColor(pen_.Color));
  // On a page a width step is 0.1 mm (as a marker's size step), so that
  // widths and dash patterns stay visible at printer resolutions.
  const double w = integral_ ? pen_.Width : pen_.Width * kPrinterWidthStep * scale_;
  if (w <= 1.0) {
    pen.setWidth(0);
    pen.setCosmetic(true);
  } else {
    pen.setWidthF(w);
  }
  pen.setStyle(QtPenStyle(pen_.Style));
  // Thin lines are drawn to their shortened end with both end pixels;
  // wide lines end flat at their end points.
  pen.setCapStyle(w <= 1.0 ? Qt::SquareCap : Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  painter_.setPen(pen);
  textPen_ = false;
}

void PainterCanvas::preparePainterBrush() {
  if (!brushDirty_) return;
  brushDirty_ = false;
  if (brush_.Hollow)
    painter_.setBrush(Qt::NoBrush);
  else
    painter_.setBrush(ToQColor(brush_.Color));
}

void PainterCanvas::applyMode() {
  // The raster operation exists on images only; a printer page draws copy.
  const bool xorMode = pen_.Mode == PenMode::NotXor && target_ == CanvasTarget::Screen &&
                       painter_.device()->devType() == QInternal::Image;
  painter_.setCompositionMode(xorMode ? QPainter::RasterOp_NotSourceXorDestination
                                      : QPainter::CompositionMode_SourceOver);
  if (direct_) direct_->notXor = xorMode;
}

void PainterCanvas::SetPen(const CanvasPen& pen) {
  // The same pen again (most figures set theirs): nothing changes.
  if (pen == pen_) return;
  const bool modeChanged = pen.Mode != pen_.Mode;
  const bool colorChanged = pen.Color != pen_.Color;
  pen_ = pen;
  penDirty_ = true;
  if (direct_) {
    if (colorChanged || direct_->penRgb == 0xFF000000u) direct_->penRgb = direct_->rgbOf(pen.Color);
    direct_->dash = pen.Style == 0 || pen.Style > 4 ? nullptr : &PatternFor(pen.Style);
  }
  if (modeChanged) applyMode();
}

void PainterCanvas::SetBrush(const CanvasBrush& brush) {
  if (brush == brush_) return;
  if (direct_ && brush.Color != brush_.Color) direct_->brushRgb = direct_->rgbOf(brush.Color);
  brush_ = brush;
  brushDirty_ = true;
}

void PainterCanvas::SetFont(const CanvasFont& font) {
  const bool same = font.Font == font_.Font;
  font_ = font;
  if (same) return;
  painter_.setFont(font.Font);
  delete metrics_;
  metrics_ = nullptr;
  delete glyphs_;
  glyphs_ = nullptr;
}

const QFontMetricsF& PainterCanvas::metrics() {
  if (!metrics_) {
    metrics_ = new QFontMetricsF(font_.Font, painter_.device());
    metricsHeight_ = metrics_->height();
    metricsMaxWidth_ = metrics_->maxWidth();
    metricsAscent_ = metrics_->ascent();
  }
  return *metrics_;
}

void PainterCanvas::FillClip(std::int32_t color) {
  const QPaintDevice* d = painter_.device();
  const QRectF r = painter_.hasClipping() ? painter_.clipBoundingRect()
                                          : QRectF(0, 0, d->width(), d->height());
  const auto mode = painter_.compositionMode();
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.fillRect(r, ToQColor(color));
  painter_.setCompositionMode(mode);
}

void PainterCanvas::Line(QPoint p1, QPoint p2) {
  if (direct()) {
    const QPoint a = dev(p1), b = dev(p2);
    // Both ends beyond one edge: no pixel on the image.
    if ((a.x() < 0 && b.x() < 0) || (a.y() < 0 && b.y() < 0) || (a.x() >= direct_->w && b.x() >= direct_->w) ||
        (a.y() >= direct_->h && b.y() >= direct_->h))
      return;
    direct_->dashPos = 0;
    const QPoint d[2] = {a, b};
    // A long dashed line from its kept pixels; a short one is stepped
    // quicker than it is looked up.
    if (direct_->dash && std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())) >= 32 &&
        direct_->keptPath(d, 2, false))
      return;
    direct_->seg(a, b);
    return;
  }
  preparePainterPen();
  if (integral_) {
    const QPoint a = dev(p1), b = dev(p2);
    if (pen_.Width > 1) {
      noteCut(QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                     QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y()))));
      painter_.drawLine(a, b);
      return;
    }
    // A thin line stops one pixel short of its end point.
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    const int n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) return;
    if (n == 1) {
      painter_.drawPoint(a);
      return;
    }
    painter_.drawLine(a, QPoint(a.x() + int(std::lround(double(dx) * (n - 1) / n)),
                                a.y() + int(std::lround(double(dy) * (n - 1) / n))));
  } else {
    painter_.drawLine(ToDevice(p1), ToDevice(p2));
  }
}

void PainterCanvas::Polyline(std::span<const QPoint> points) {
  if (points.size() < 2) return;
  if (direct()) {
    // A line wholly beside the image has no pixel on it (a pattern starts
    // afresh with every line).
    const PointBounds bounds = BoundsOf(points);
    const QPoint lt = dev(QPoint(bounds.left, bounds.top)), rb = dev(QPoint(bounds.right, bounds.bottom));
    if (rb.x() < 0 || lt.x() >= direct_->w || rb.y() < 0 || lt.y() >= direct_->h) return;
    direct_->dashPos = 0;
    QVarLengthArray<QPoint, 256> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) d[qsizetype(i)] = dev(points[i]);
    if (direct_->keptPath(d.constData(), points.size(), false)) return;
    for (qsizetype i = 1; i < d.size(); ++i) direct_->segOrSkip(d[i - 1], d[i]);
    return;
  }
  preparePainterPen();
  if (integral_) {
    QVarLengthArray<QPoint, 256> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) d[qsizetype(i)] = dev(points[i]);
    if (pen_.Style != 0) noteCut(BoundsOf(d.constData(), d.size()));
    painter_.drawPolyline(d.constData(), int(d.size()));
  } else {
    QVarLengthArray<QPointF, 256> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) d[qsizetype(i)] = ToDevice(points[i]);
    painter_.drawPolyline(d.constData(), int(d.size()));
  }
}

void PainterCanvas::Polygon(std::span<const QPoint> points) {
  if (points.size() < 2) return;
  const bool fast = direct();
  if (integral_) {
    QVarLengthArray<QPoint, 64> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) d[qsizetype(i)] = dev(points[i]);
    if (fast) {
      // Nothing of a shape wholly beside the image can be seen.
      const QRectF box = BoundsOf(d.constData(), d.size());
      if (box.right() < 0 || box.left() >= direct_->w || box.bottom() < 0 || box.top() >= direct_->h) return;
      if (!brush_.Hollow) {
        painter_.setPen(Qt::NoPen);
        textPen_ = false;
        penDirty_ = true;
        preparePainterBrush();
        painter_.drawPolygon(d.constData(), int(d.size()));
      }
      direct_->dashPos = 0;
      if (direct_->keptPath(d.constData(), std::size_t(d.size()), true)) return;
      for (qsizetype i = 0; i < d.size(); ++i) direct_->segOrSkip(d[i], d[(i + 1) % d.size()]);
      return;
    }
    preparePainterPen();
    preparePainterBrush();
    if (pen_.Style != 0) noteCut(BoundsOf(d.constData(), d.size()));
    painter_.drawPolygon(d.constData(), int(d.size()));
  } else {
    preparePainterPen();
    preparePainterBrush();
    QVarLengthArray<QPointF, 64> d(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) d[qsizetype(i)] = ToDevice(points[i]);
    painter_.drawPolygon(d.constData(), int(d.size()));
  }
}

QRectF PainterCanvas::deviceBox(QPoint p1, QPoint p2) const {
  const QPointF a = ToDevice(p1), b = ToDevice(p2);
  return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

void PainterCanvas::Rectangle(QPoint p1, QPoint p2) {
  if (integral_) {
    // The box's right and bottom edges lie outside the shape.
    const QPoint a = dev(p1), b = dev(p2);
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), btm = std::max(a.y(), b.y());
    if (direct()) {
      // The shape lies within l..r-1, t..btm-1.
      if (r <= 0 || l >= direct_->w || btm <= 0 || t >= direct_->h) return;
      if (r - l < 1 || btm - t < 1) return;
      direct_->dash = pen_.Style == 0 || pen_.Style > 4 ? nullptr : &PatternFor(pen_.Style);
      if (!direct_->dash && !direct_->notXor) {
        // A solid outline copied: the border rows and columns of the box,
        // clipped to the image, and inside them the fill; one box of rows
        // when both have one colour (the square markers).
        Direct& dr = *direct_;
        const int y0 = std::max(t, 0), y1 = std::min(btm - 1, dr.h - 1);
        if (!brush_.Hollow && dr.brushRgb == dr.penRgb) {
          for (int y = y0; y <= y1; ++y) dr.span(y, l, r - 1, dr.penRgb);
          return;
        }
        for (int y = y0; y <= y1; ++y) {
          if (y == t || y == btm - 1) {
            dr.span(y, l, r - 1, dr.penRgb);
            continue;
          }
          if (!brush_.Hollow) dr.span(y, l + 1, r - 2, dr.brushRgb);
          dr.span(y, l, l, dr.penRgb);
          dr.span(y, r - 1, r - 1, dr.penRgb);
        }
        return;
      }
      if (!brush_.Hollow)
        for (int y = t + 1; y < btm - 1; ++y) direct_->span(y, l + 1, r - 2, direct_->brushRgb);
      direct_->dashPos = 0;
      const QPoint tl(l, t), tr(r - 1, t), br(r - 1, btm - 1), bl(l, btm - 1);
      if (r - l == 1 || btm - t == 1) {
        for (int y = t; y < btm; ++y) direct_->span(y, l, r - 1, direct_->penRgb);
        return;
      }
      direct_->seg(tl, tr);
      direct_->seg(tr, br);
      direct_->seg(br, bl);
      direct_->seg(bl, tl);
      return;
    }
    preparePainterPen();
    preparePainterBrush();
    if (pen_.Style != 0) noteCut(QRectF(l, t, r - l, btm - t));
    painter_.drawRect(QRect(l, t, r - l - 1, btm - t - 1));
  } else {
    preparePainterPen();
    preparePainterBrush();
    painter_.drawRect(deviceBox(p1, p2));
  }
}

void PainterCanvas::Ellipse(QPoint p1, QPoint p2) {
  QRectF box;  // device box for the painter
  if (integral_) {
    // Worked in doubles: the corners of a huge circle may lie far apart.
    const QPoint a = dev(p1), b = dev(p2);
    const double l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const double t = std::min(a.y(), b.y()), btm = std::max(a.y(), b.y());
    if (direct()) {
      // Nothing of a figure wholly beside the image can be seen.
      if (l >= direct_->w || t >= direct_->h || r <= 0 || btm <= 0) return;
      if (!brush_.Hollow) direct_->fillEllipse(l, t, r, btm, direct_->brushRgb);
      // The outline's pixels are the fill's boundary: a solid pen of the
      // fill's colour has nothing to add.
      if (!brush_.Hollow && !direct_->dash && !direct_->notXor && direct_->brushRgb == direct_->penRgb) return;
      if (direct_->insideEllipse(l, t, r, btm)) return;
      direct_->dashPos = 0;
      direct_->strokeEllipse(l, t, r, btm);
      return;
    }
    box = QRectF(l, t, r - l - 1, btm - t - 1);
  } else {
    box = deviceBox(p1, p2);
  }
  preparePainterPen();
  preparePainterBrush();
  if (std::max(box.width(), box.height()) / 2 <= kLargeRadius) {
    if (integral_) {
      if (pen_.Style != 0) noteCut(box);
      // Worked from the box's corner, a whole pixel: the curve's points
      // and its outline are the same numbers wherever the box lies on the
      // image, and so are its pixels.
      const QPointF corner = box.topLeft();
      painter_.translate(corner);
      painter_.drawEllipse(QRectF(QPointF(0, 0), box.size()));
      painter_.translate(-corner);
      return;
    }
    painter_.drawEllipse(box);
    return;
  }
  const QPaintDevice* d = painter_.device();
  const QRectF clip = painter_.hasClipping() ? painter_.clipBoundingRect()
                                             : QRectF(0, 0, d->width(), d->height());
  const double margin = painter_.pen().widthF() + 2;
  const QRectF reach = clip.adjusted(-margin, -margin, margin, margin);
  if (!box.intersects(reach)) return;
  // The path starts at the area's top: so does a pattern along it.
  if (pen_.Style != 0) extentDependent_ = true;
  const std::vector<QPointF> path =
      LargeEllipsePath(box.center().x(), box.center().y(), box.width() / 2, box.height() / 2, clip, margin);
  if (path.size() < 2) return;
  if (!brush_.Hollow) {
    painter_.setPen(Qt::NoPen);
    textPen_ = false;
    penDirty_ = true;
    painter_.drawPolygon(path.data(), int(path.size()));
    preparePainterPen();
  }
  painter_.drawPolyline(path.data(), int(path.size()));
}

void PainterCanvas::Arc(QPoint p1, QPoint p2, QPoint start, QPoint end) {
  preparePainterPen();
  // Box centre in logical units; angles are counter-clockwise with y up.
  const double cx = (p1.x() + p2.x()) / 2.0, cy = (p1.y() + p2.y()) / 2.0;
  const double a0 = std::atan2(start.y() - cy, start.x() - cx) * 180.0 / std::numbers::pi;
  const double a1 = std::atan2(end.y() - cy, end.x() - cx) * 180.0 / std::numbers::pi;
  double span = a1 - a0;
  if (span <= 0) span += 360.0;
  painter_.drawArc(deviceBox(p1, p2), int(std::lround(a0 * 16)), int(std::lround(span * 16)));
}

void PainterCanvas::TextOut(QPoint p, const QString& text) {
  if (text.isEmpty()) return;
  const QFontMetricsF& fm = metrics();
  const QPointF d = ToDevice(p);
  if (textMisses(d, text)) return;
  qreal width = 0;
  // A label drawn before: its pixels straight away.
  const bool kept = direct_ && integral_ && !brush_.Hollow && keptLabel(d, text);
  const bool runs = kept || glyphs(text, &width);
  if (!runs) width = fm.horizontalAdvance(text);
  // Text is not subject to the pen's raster operation.
  const bool xorMode = pen_.Mode == PenMode::NotXor;
  if (xorMode) painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (runs && direct_ && integral_ && !brush_.Hollow) {
    if (!kept) label(d, text, width);
    if (!textPen_ || textPenColor_ != font_.Color) {
      painter_.setPen(ToQColor(font_.Color));
      textPen_ = true;
      textPenColor_ = font_.Color;
    }
    penDirty_ = true;
    if (xorMode) applyMode();
    return;
  }
  if (!brush_.Hollow) {
    const QRectF box(d, QSizeF(width, fm.height()));
    if (direct_ && integral_) {
      // The painter's own rule for an aliased fill: the edges rounded to
      // whole pixels, the right and bottom ones left out.
      const int x1 = qRound(box.left()), y1 = qRound(box.top());
      const int x2 = qRound(box.right()), y2 = qRound(box.bottom());
      const bool savedXor = direct_->notXor;
      direct_->notXor = false;
      for (int y = y1; y < y2; ++y) direct_->span(y, x1, x2 - 1, direct_->brushRgb);
      direct_->notXor = savedXor;
    } else {
      painter_.fillRect(box, ToQColor(brush_.Color));
    }
  }
  // The painter keeps the text pen until another pen is set.
  if (!textPen_ || textPenColor_ != font_.Color) {
    painter_.setPen(ToQColor(font_.Color));
    textPen_ = true;
    textPenColor_ = font_.Color;
  }
  penDirty_ = true;
  const QPointF base(d.x(), d.y() + fm.ascent());
  if (runs && direct_ && integral_) {
    // The glyphs' coverage blended straight into the pixels, as the
    // painter blends it, each glyph placed to a quarter of a pixel.
    const quint32 src = direct_->rgbOf(font_.Color);
    const int by = qRound(base.y());
    FaceCache& face = *glyphs_->face;
    for (qsizetype i = 0; i < glyphs_->indexes.size(); ++i) {
      const double px = base.x() + glyphs_->positions[i].x();
      const double whole = std::floor(px);
      const int quarter = std::min(int((px - whole) * 4), 3);
      const FaceCache::Mask& m = face.mask(glyphs_->indexes[i], quarter);
      const int gx = int(whole) + m.left, gy = by + m.top;
      const int xs = std::max(0, -gx), xe = std::min(m.width, direct_->w - gx);
      const int ys = std::max(0, -gy), ye = std::min(m.height, direct_->h - gy);
      for (int y = ys; y < ye; ++y) {
        const uchar* a = m.coverage.data() + std::ptrdiff_t(y) * m.width;
        quint32* d = direct_->row(gy + y) + gx;
        for (int x = xs; x < xe; ++x) {
          const quint32 al = a[x];
          if (al == 0) continue;
          d[x] = al == 255 ? src : Blend255(src, al, d[x]);
        }
      }
    }
  } else if (runs) {
    QGlyphRun run;
    run.setRawFont(glyphs_->face->raw);
    run.setGlyphIndexes(glyphs_->indexes);
    run.setPositions(glyphs_->positions);
    painter_.drawGlyphRun(base, run);
  } else {
    painter_.drawText(base, text);
  }
  if (xorMode) applyMode();
}

bool PainterCanvas::textMisses(QPointF d, const QString& text) {
  if (!direct_ || !integral_) return false;
  // Glyphs reach at most about a line's height beyond the box; the face
  // the glyphs are drawn in may be a little larger than the font measured
  // (its size rounded to whole pixels), hence the widest advance widened.
  const double m = metricsHeight_ + 2;
  return d.y() - m >= direct_->h || d.y() + metricsHeight_ + m <= 0 || d.x() - m >= direct_->w ||
         d.x() + double(text.size()) * 1.25 * metricsMaxWidth_ + m <= 0;
}

bool PainterCanvas::keptLabel(QPointF d, const QString& text) {
  FaceCache* f = face();
  if (!f) return false;
  const LabelPixels* it = f->findLabel(text, serial_);
  if (!it) return false;
  const int x1 = qRound(d.x()), y1 = qRound(d.y());
  const int x2 = qRound(d.x() + it->width), y2 = qRound(d.y() + metricsHeight_);
  const int by = qRound(d.y() + metricsAscent_);
  if (it->box != direct_->brushRgb || it->ink != direct_->rgbOf(font_.Color) || it->boxW != x2 - x1 ||
      it->boxH != y2 - y1 || it->baseline != by - y1)
    return false;
  blit(*it, x1, y1);
  return true;
}

void PainterCanvas::label(QPointF d, const QString& text, qreal width) {
  // The painter's own rule for an aliased fill: the edges rounded to whole
  // pixels, the right and bottom ones left out.
  const int x1 = qRound(d.x()), y1 = qRound(d.y());
  const int x2 = qRound(d.x() + width), y2 = qRound(d.y() + metricsHeight_);
  const int by = qRound(d.y() + metricsAscent_);
  const quint32 box = direct_->brushRgb, ink = direct_->rgbOf(font_.Color);
  FaceCache& face = *glyphs_->face;
  LabelPixels* it = face.findLabel(text, serial_);
  if (!it || it->box != box || it->ink != ink || it->boxW != x2 - x1 ||
      it->boxH != y2 - y1 || it->baseline != by - y1 || it->width != width) {
    // A few full-HD frames of labels at most.
    if (face.labelPixels > 4'000'000) {
      face.clearLabels();
      it = nullptr;
    }
    LabelPixels l;
    l.box = box;
    l.ink = ink;
    l.width = width;
    l.boxW = std::max(0, x2 - x1);
    l.boxH = std::max(0, y2 - y1);
    l.baseline = by - y1;
    l.pixels.assign(std::size_t(l.boxW) * std::size_t(l.boxH), box);
    for (qsizetype i = 0; i < glyphs_->indexes.size(); ++i) {
      // The glyph's place as drawn at the box's corner (x1, y1).
      const double px = d.x() + glyphs_->positions[i].x();
      const double whole = std::floor(px);
      const int quarter = std::min(int((px - whole) * 4), 3);
      const FaceCache::Mask& m = face.mask(glyphs_->indexes[i], quarter);
      const int gx = int(whole) + m.left - x1, gy = l.baseline + m.top;
      for (int y = 0; y < m.height; ++y) {
        const uchar* a = m.coverage.data() + std::ptrdiff_t(y) * m.width;
        const int ry = gy + y;
        for (int x = 0; x < m.width; ++x) {
          const quint32 al = a[x];
          if (al == 0) continue;
          const int rx = gx + x;
          if (rx >= 0 && rx < l.boxW && ry >= 0 && ry < l.boxH) {
            quint32& p = l.pixels[std::size_t(ry) * std::size_t(l.boxW) + std::size_t(rx)];
            p = al == 255 ? ink : Blend255(ink, al, p);
          } else {
            l.beyond.push_back({rx, ry, al});
          }
        }
      }
    }
    face.labelPixels += l.pixels.size() + l.beyond.size();
    // Made again in place: the pointers kept to it stay good.
    if (it) {
      *it = std::move(l);
    } else {
      auto made = std::make_shared<LabelPixels>(std::move(l));
      it = made.get();
      face.labels.insert(text, std::move(made));
    }
  }
  blit(*it, x1, y1);
}

void PainterCanvas::blit(const LabelPixels& l, int x1, int y1) {
  const quint32 ink = l.ink;
  Direct& dr = *direct_;
  // The box, clipped to the image, row by row.
  const int cx0 = std::max(x1, 0), cx1 = std::min(x1 + l.boxW, dr.w);
  const int cy0 = std::max(y1, 0), cy1 = std::min(y1 + l.boxH, dr.h);
  if (cx0 < cx1) {
    // Rows of a few dozen pixels: copied four at a time in place rather
    // than by a library call per row.
    const int n = cx1 - cx0;
    for (int y = cy0; y < cy1; ++y) {
      quint32* d = dr.row(y) + cx0;
      const quint32* s = l.pixels.data() + std::size_t(y - y1) * std::size_t(l.boxW) + std::size_t(cx0 - x1);
      int i = 0;
      for (; i + 4 <= n; i += 4) std::memcpy(d + i, s + i, 4 * sizeof(quint32));
      for (; i < n; ++i) d[i] = s[i];
    }
  }
  for (const LabelPixels::Beyond& b : l.beyond) {
    const int x = x1 + b.dx, y = y1 + b.dy;
    if (unsigned(x) >= unsigned(dr.w) || unsigned(y) >= unsigned(dr.h)) continue;
    quint32& p = dr.row(y)[x];
    p = b.alpha == 255 ? ink : Blend255(ink, b.alpha, p);
  }
}

int PainterCanvas::TextWidth(const QString& text) {
  if (FaceCache* f = face()) {
    if (const LabelPixels* l = f->findLabel(text, serial_)) return int(std::lround(l->width));
  }
  qreal width = 0;
  if (glyphs(text, &width)) return int(std::lround(width));
  return int(std::lround(metrics().horizontalAdvance(text) / scale_));
}

int PainterCanvas::TextHeight(const QString&) {
  metrics();
  return int(std::lround(metricsHeight_ / scale_));
}
