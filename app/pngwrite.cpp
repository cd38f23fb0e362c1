// The PNG file of an opaque picture, written by hand rather than through the
// image writer: the writer tries every row filter on every row and
// compresses hard, several times the drawing itself for a full-HD diagram.
//
// The rows go out unfiltered (one palette index per pixel when the picture
// has at most 256 colours, else red, green and blue), and the deflate stream
// (RFC 1951, in the zlib wrapper of RFC 1950) is made here from the pixels
// themselves, without a copy of the scanlines: a drawing is flat areas,
// straight lines and text, so each pixel is either the same as the pixel to
// its left (a copy at the distance of one pixel, which repeats it), the same
// as the pixel above (a copy at the distance of one scanline), or a literal.
// The runs are found by comparing whole pixels, the Adler-32 of a repeated
// pixel is advanced in closed form, and the symbols are coded with a
// Huffman code made for each block.

#include <QIODevice>
#include <QImage>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/picture.h"

namespace {

// ---------------------------------------------------------------------------
// Checksums.

// CRC-32 of the PNG chunks (polynomial 0xEDB88320), eight bytes a step:
// table k gives the CRC of a byte followed by k zero bytes.
quint32 Crc32(quint32 crc, const uchar* data, qsizetype n) {
  static const auto table = [] {
    std::array<std::array<quint32, 256>, 8> t{};
    for (quint32 i = 0; i < 256; ++i) {
      quint32 c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    for (int k = 1; k < 8; ++k)
      for (int i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
  }();
  crc = ~crc;
  for (; n >= 8; n -= 8, data += 8) {
    const quint32 lo = crc ^ (quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16 |
                              quint32(data[3]) << 24);
    crc = table[7][lo & 0xFF] ^ table[6][(lo >> 8) & 0xFF] ^ table[5][(lo >> 16) & 0xFF] ^
          table[4][lo >> 24] ^ table[3][data[4]] ^ table[2][data[5]] ^ table[1][data[6]] ^
          table[0][data[7]];
  }
  for (; n > 0; --n) crc = table[0][(crc ^ *data++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Adler-32 of the uncompressed stream (RFC 1950): a = 1 + the sum of the
// bytes, b = the sum of the values of a after each byte, both modulo 65521.
// Appending n bytes d1..dn adds the sum of the bytes to a, and n * a plus
// the sum of (n - i + 1) * di to b.
class Adler32 {
 public:
  static constexpr quint64 kMod = 65521;

  // Single bytes are summed without the modulo for up to 65536 of them
  // (a then stays below 2^25 and b below 2^43).
  void Byte(uint v) {
    a_ += v;
    b_ += a_;
    Unreduced(1);
  }
  // The `bpp` bytes `d` once.
  void Bytes(const uint* d, int bpp) {
    for (int c = 0; c < bpp; ++c) {
      a_ += d[c];
      b_ += a_;
    }
    Unreduced(bpp);
  }
  // The `bpp` bytes `d` repeated `k` times: n = bpp * k bytes, the byte c of
  // each repetition j at position bpp * j + c + 1, so its weight summed over
  // the repetitions is k * (n - c) - bpp * k * (k - 1) / 2 (not negative).
  void Repeat(const uint* d, int bpp, quint64 k) {
    const quint64 n = quint64(bpp) * k;
    quint64 sum = 0, weighted = 0;
    if (k < (quint64(1) << 16)) {
      // Exact in 64 bits: below 2^43.
      const quint64 pairs = k * (k - 1) / 2;
      for (int c = 0; c < bpp; ++c) {
        sum += d[c];
        weighted += d[c] * (k * (n - c));
      }
      weighted = (weighted - quint64(bpp) * pairs * sum) % kMod;
    } else {
      const quint64 km = k % kMod;
      const quint64 pairs = k % 2 == 0 ? (k / 2) % kMod * ((k - 1) % kMod) % kMod
                                       : km * (((k - 1) / 2) % kMod) % kMod;
      for (int c = 0; c < bpp; ++c) {
        const quint64 w = (km * ((n - c) % kMod) + kMod * kMod - quint64(bpp) * pairs) % kMod;
        sum += d[c];
        weighted += d[c] * w;
      }
    }
    b_ = (b_ + n % kMod * a_ + weighted) % kMod;
    a_ = (a_ + k % kMod * sum) % kMod;
    unreduced_ = 0;
  }
  // Red, green and blue of `n` pixels: per pixel a grows by r + g + b and b
  // by 3a + 3r + 2g + b (a before the pixel).
  void Rgb(const QRgb* p, qsizetype n) {
    while (n > 0) {
      const qsizetype m = std::min<qsizetype>(n, 1 << 16);  // no overflow of 64 bits
      quint64 a = a_, b = b_;
      for (qsizetype i = 0; i < m; ++i) {
        const quint64 r = (p[i] >> 16) & 0xFF, g = (p[i] >> 8) & 0xFF, bl = p[i] & 0xFF;
        b += 3 * a + 3 * r + 2 * g + bl;
        a += r + g + bl;
      }
      a_ = a;
      b_ = b;
      Reduce();
      p += m;
      n -= m;
    }
  }
  void Indices(const uchar* p, qsizetype n) {
    while (n > 0) {
      const qsizetype m = std::min<qsizetype>(n, 1 << 16);
      quint64 a = a_, b = b_;
      for (qsizetype i = 0; i < m; ++i) {
        a += p[i];
        b += a;
      }
      a_ = a;
      b_ = b;
      Reduce();
      p += m;
      n -= m;
    }
  }
  quint32 Value() {
    Reduce();
    return quint32(b_ << 16 | a_);
  }

 private:
  void Unreduced(int bytes) {
    unreduced_ += bytes;
    if (unreduced_ >= 65536) Reduce();
  }
  void Reduce() {
    a_ %= kMod;
    b_ %= kMod;
    unreduced_ = 0;
  }

  quint64 a_ = 1, b_ = 0;
  int unreduced_ = 0;  // bytes summed since the last modulo
};

// ---------------------------------------------------------------------------
// The deflate stream.

// Bits from the least significant end, as deflate packs them, into room
// made beforehand. A plain value, so that a loop can work on a copy of it
// in registers and store it back.
struct BitWriter {
  uchar* data = nullptr;
  std::size_t pos = 0;
  quint64 acc = 0;
  int count = 0;

  // n <= 32; four bytes of room.
  void Put(quint32 bits, int n) {
    acc |= quint64(bits) << count;
    count += n;
    if (count >= 32) {
      uchar* o = data + pos;
      o[0] = uchar(acc);
      o[1] = uchar(acc >> 8);
      o[2] = uchar(acc >> 16);
      o[3] = uchar(acc >> 24);
      pos += 4;
      acc >>= 32;
      count -= 32;
    }
  }
  // Pads the last byte with zero bits and writes out what is left; eight
  // bytes of room.
  void AlignToByte() {
    for (; count > 0; count -= 8) {
      data[pos++] = uchar(acc);
      acc >>= 8;
    }
    acc = 0;
    count = 0;
  }
};

// Lengths 3..258 and distances 1..32768 as code, extra bits and base
// (RFC 1951, 3.2.5).
struct LengthCode {
  int code;  // 0..28, the symbol minus 257
  int extraBits;
  int base;
};

constexpr std::array<LengthCode, 29> kLengthCodes = [] {
  std::array<LengthCode, 29> t{};
  int base = 3;
  for (int i = 0; i < 28; ++i) {
    const int extra = i < 8 ? 0 : i / 4 - 1;
    t[i] = {i, extra, base};
    base += 1 << extra;
  }
  t[28] = {28, 0, 258};
  return t;
}();

constexpr std::array<uchar, 259> kLengthToCode = [] {
  std::array<uchar, 259> t{};
  for (int i = 0; i < 28; ++i)
    for (int len = kLengthCodes[i].base; len < kLengthCodes[i].base + (1 << kLengthCodes[i].extraBits);
         ++len)
      t[len] = uchar(i);
  t[258] = 28;
  return t;
}();

// Distance d as code (0..29) and the number of its extra bits.
inline int DistanceCode(uint d, int* extraBits, uint* extra) {
  const uint v = d - 1;
  if (v < 4) {
    *extraBits = 0;
    *extra = 0;
    return int(v);
  }
  const int top = 31 - __builtin_clz(v);  // 2..14
  const int code = 2 * top + int((v >> (top - 1)) & 1);
  *extraBits = top - 1;
  *extra = v & ((1u << (top - 1)) - 1);
  return code;
}

// Code lengths of a Huffman code of at most `limit` bits for `freq`: the
// optimal code, then, when it is deeper than the limit, leaves moved down
// until the code fits (each move takes exactly one unit of the Kraft sum at
// the limit), the shorter lengths given to the more frequent symbols. Always
// a complete code of at least two symbols, as a decoder requires.
void HuffmanLengths(const quint32* freq, int n, int limit, uchar* lengths) {
  std::fill(lengths, lengths + n, uchar(0));
  struct Leaf {
    quint32 freq;
    int symbol;
  };
  std::vector<Leaf> leaves;
  for (int s = 0; s < n; ++s)
    if (freq[s]) leaves.push_back({freq[s], s});
  if (leaves.size() < 2) {
    // One symbol (or none) still gets a code of one bit, beside an unused one.
    const int used = leaves.empty() ? 0 : leaves[0].symbol;
    lengths[used] = 1;
    lengths[used == 0 ? 1 : 0] = 1;
    return;
  }
  std::stable_sort(leaves.begin(), leaves.end(),
                   [](const Leaf& x, const Leaf& y) { return x.freq < y.freq; });
  const int m = int(leaves.size());
  // Nodes 0..m-1 are the leaves in ascending frequency, m.. the inner nodes
  // in the order they are made, so that both are taken from the front.
  std::vector<quint64> weight(2 * m - 1);
  std::vector<int> parent(2 * m - 1, 0);
  for (int i = 0; i < m; ++i) weight[i] = leaves[i].freq;
  int nextLeaf = 0, nextInner = m;
  for (int k = m; k < 2 * m - 1; ++k) {
    int pick[2];
    for (int& p : pick) {
      if (nextLeaf < m && (nextInner >= k || weight[nextLeaf] <= weight[nextInner]))
        p = nextLeaf++;
      else
        p = nextInner++;
    }
    weight[k] = weight[pick[0]] + weight[pick[1]];
    parent[pick[0]] = parent[pick[1]] = k;
  }
  std::vector<int> depth(2 * m - 1, 0);
  std::array<int, 64> count{};
  for (int k = 2 * m - 3; k >= 0; --k) depth[k] = depth[parent[k]] + 1;
  for (int i = 0; i < m; ++i) ++count[std::min(depth[i], limit)];
  quint64 kraft = 0;
  for (int len = 1; len <= limit; ++len) kraft += quint64(count[len]) << (limit - len);
  while (kraft > (quint64(1) << limit)) {
    int len = limit - 1;
    while (count[len] == 0) --len;
    --count[len];
    count[len + 1] += 2;
    --count[limit];
    --kraft;
  }
  // The least frequent leaves take the longest codes.
  int i = 0;
  for (int len = limit; len >= 1; --len)
    for (int c = 0; c < count[len]; ++c) lengths[leaves[i++].symbol] = uchar(len);
}

// Canonical codes of `lengths` (RFC 1951, 3.2.2), bit-reversed for the
// writer.
void CanonicalCodes(const uchar* lengths, int n, quint32* codes) {
  std::array<quint32, 17> count{}, next{};
  for (int s = 0; s < n; ++s) ++count[lengths[s]];
  count[0] = 0;
  quint32 code = 0;
  for (int len = 1; len <= 16; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  for (int s = 0; s < n; ++s) {
    const int len = lengths[s];
    if (!len) {
      codes[s] = 0;
      continue;
    }
    quint32 c = next[len]++, r = 0;
    for (int b = 0; b < len; ++b) r |= ((c >> b) & 1) << (len - 1 - b);
    codes[s] = r;
  }
}

// A zlib stream of literals and copies, in blocks with a dynamic Huffman
// code each.
class Deflater {
 public:
  Deflater() : tokens_(new quint32[kBlockTokens]) {
    // Deflate, 32 KB window; FLEVEL 0 (fastest); 0x7801 is a multiple of 31.
    Reserve(8);
    bits_.Put(0x78, 8);
    bits_.Put(0x01, 8);
    Reset();
  }

  void Literal(uint byte) {
    tokens_[count_++] = byte;
    ++litFreq_[byte];
    if (count_ == kBlockTokens) WriteBlock(false);
  }
  // `length` bytes copied from `distance` back (distance <= 32768); a
  // length of more than 258 goes out in several copies, none shorter than 3.
  void Copy(quint64 length, uint distance) {
    while (length > 258) {
      const uint part = length - 258 < 3 ? uint(length - 3) : 258;
      CopyOne(part, distance);
      length -= part;
    }
    CopyOne(uint(length), distance);
  }
  void Finish(quint32 adler) {
    WriteBlock(true);
    Reserve(16);
    bits_.AlignToByte();
    for (int shift = 24; shift >= 0; shift -= 8) bits_.Put((adler >> shift) & 0xFF, 8);
    bits_.AlignToByte();
  }
  // The zlib stream, once finished.
  const uchar* data() const { return buffer_.get(); }
  qsizetype size() const { return qsizetype(bits_.pos); }

 private:
  static constexpr std::size_t kBlockTokens = 1 << 16;

  void CopyOne(uint length, uint distance) {
    tokens_[count_++] = length << 16 | distance;
    ++litFreq_[257 + kLengthToCode[length]];
    int extraBits;
    uint extra;
    ++distFreq_[DistanceCode(distance, &extraBits, &extra)];
    if (count_ == kBlockTokens) WriteBlock(false);
  }

  // Room for `n` more bytes of output.
  void Reserve(std::size_t n) {
    if (bits_.pos + n <= capacity_) return;
    capacity_ = std::max(bits_.pos + n, 2 * capacity_ + 65536);
    std::unique_ptr<uchar[]> bigger(new uchar[capacity_]);
    if (bits_.pos) std::memcpy(bigger.get(), buffer_.get(), bits_.pos);
    buffer_ = std::move(bigger);
    bits_.data = buffer_.get();
  }

  void Reset() {
    count_ = 0;
    litFreq_.fill(0);
    distFreq_.fill(0);
  }

  void WriteBlock(bool last) {
    litFreq_[256] = 1;  // the end of the block
    std::array<uchar, 286> litLen{};
    std::array<uchar, 30> distLen{};
    HuffmanLengths(litFreq_.data(), 286, 15, litLen.data());
    HuffmanLengths(distFreq_.data(), 30, 15, distLen.data());
    int hlit = 286, hdist = 30;
    while (hlit > 257 && litLen[hlit - 1] == 0) --hlit;
    while (hdist > 1 && distLen[hdist - 1] == 0) --hdist;

    // The code lengths of both codes in one sequence, runs of them as the
    // symbols 16 (repeat the last 3-6 times), 17 (3-10 zeros) and 18 (11-138
    // zeros).
    std::vector<uchar> all(litLen.begin(), litLen.begin() + hlit);
    all.insert(all.end(), distLen.begin(), distLen.begin() + hdist);
    struct ClSymbol {
      uchar symbol, extra;
    };
    std::vector<ClSymbol> seq;
    std::array<quint32, 19> clFreq{};
    for (std::size_t i = 0; i < all.size();) {
      const uchar len = all[i];
      std::size_t run = 1;
      while (i + run < all.size() && all[i + run] == len) ++run;
      std::size_t left = run;
      if (len == 0) {
        while (left >= 11) {
          const std::size_t r = std::min<std::size_t>(left, 138);
          seq.push_back({18, uchar(r - 11)});
          left -= r;
        }
        if (left >= 3) {
          seq.push_back({17, uchar(left - 3)});
          left = 0;
        }
      } else {
        seq.push_back({len, 0});
        --left;
        while (left >= 3) {
          const std::size_t r = std::min<std::size_t>(left, 6);
          seq.push_back({16, uchar(r - 3)});
          left -= r;
        }
      }
      for (; left > 0; --left) seq.push_back({len, 0});
      i += run;
    }
    for (const ClSymbol& s : seq) ++clFreq[s.symbol];
    std::array<uchar, 19> clLen{};
    HuffmanLengths(clFreq.data(), 19, 7, clLen.data());
    std::array<quint32, 19> clCode{};
    CanonicalCodes(clLen.data(), 19, clCode.data());
    static constexpr uchar kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int hclen = 19;
    while (hclen > 4 && clLen[kOrder[hclen - 1]] == 0) --hclen;

    // At most 17 + 19 * 3 bits of header, 14 bits per code length, 48 bits
    // per symbol.
    Reserve(16 + 19 + 2 * seq.size() + 6 * (count_ + 1));
    BitWriter bits = bits_;
    bits.Put(last ? 1 : 0, 1);
    bits.Put(2, 2);  // dynamic Huffman codes
    bits.Put(quint32(hlit - 257), 5);
    bits.Put(quint32(hdist - 1), 5);
    bits.Put(quint32(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i) bits.Put(clLen[kOrder[i]], 3);
    for (const ClSymbol& s : seq) {
      bits.Put(clCode[s.symbol], clLen[s.symbol]);
      if (s.symbol == 16) bits.Put(s.extra, 2);
      else if (s.symbol == 17) bits.Put(s.extra, 3);
      else if (s.symbol == 18) bits.Put(s.extra, 7);
    }

    std::array<quint32, 286> litCode{};
    std::array<quint32, 30> distCode{};
    CanonicalCodes(litLen.data(), 286, litCode.data());
    CanonicalCodes(distLen.data(), 30, distCode.data());
    for (std::size_t k = 0; k < count_; ++k) {
      const quint32 t = tokens_[k];
      if (t < 256) {
        bits.Put(litCode[t], litLen[t]);
        continue;
      }
      // The code and its extra bits in one go: at most 15 + 5 and 15 + 13.
      const uint length = t >> 16, distance = t & 0xFFFF;
      const LengthCode& lc = kLengthCodes[kLengthToCode[length]];
      const int ls = 257 + lc.code;
      bits.Put(litCode[ls] | (length - lc.base) << litLen[ls], litLen[ls] + lc.extraBits);
      int extraBits;
      uint extra;
      const int dc = DistanceCode(distance, &extraBits, &extra);
      bits.Put(distCode[dc] | extra << distLen[dc], distLen[dc] + extraBits);
    }
    bits.Put(litCode[256], litLen[256]);
    bits_ = bits;
    Reset();
  }

  std::unique_ptr<uchar[]> buffer_;
  std::size_t capacity_ = 0;
  BitWriter bits_;
  std::unique_ptr<quint32[]> tokens_;  // a byte, or length << 16 | distance
  std::size_t count_ = 0;
  std::array<quint32, 286> litFreq_{};
  std::array<quint32, 30> distFreq_{};
};

// ---------------------------------------------------------------------------
// The scanlines.

// Full colour: the pixels of an opaque 32-bit image, red, green and blue
// each; the top byte is not part of the colour.
struct RgbRows {
  using Key = QRgb;
  static constexpr int kBpp = 3;
  const QImage& image;
  const Key* Row(int y) const { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); }
  static bool Same(Key a, Key b) { return ((a ^ b) & 0xFFFFFFu) == 0; }
  // How many of the first n pixels of `p` are the same as those of `q`
  // (the same as `*q` when `step` is 0).
  static int Run(const Key* p, const Key* q, int n, int step) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(0xFFFFFF);
    const __m128i one = _mm_set1_epi32(int(*q));
    for (; i + 4 <= n; i += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i b =
          step ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i)) : one;
      const int same = _mm_movemask_ps(_mm_castsi128_ps(
          _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(a, b), mask), _mm_setzero_si128())));
      if (same != 0xF) return i + __builtin_ctz(~same);
    }
#endif
    for (; i < n; ++i)
      if (!Same(p[i], q[step ? i : 0])) break;
    return i;
  }
  static void Bytes(Key c, uint* d) {
    d[0] = (c >> 16) & 0xFF;
    d[1] = (c >> 8) & 0xFF;
    d[2] = c & 0xFF;
  }
  static void Sum(Adler32& adler, const Key* p, qsizetype n) { adler.Rgb(p, n); }
};

// Indexed: one palette index per pixel.
struct IndexRows {
  using Key = uchar;
  static constexpr int kBpp = 1;
  const uchar* indices;
  int width;
  const Key* Row(int y) const { return indices + qsizetype(y) * width; }
  static bool Same(Key a, Key b) { return a == b; }
  static int Run(const Key* p, const Key* q, int n, int step) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(char(*q));
    for (; i + 16 <= n; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i b =
          step ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i)) : one;
      const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(a, b));
      if (same != 0xFFFF) return i + __builtin_ctz(~same);
    }
#endif
    for (; i < n; ++i)
      if (p[i] != q[step ? i : 0]) break;
    return i;
  }
  static void Bytes(Key c, uint* d) { d[0] = c; }
  static void Sum(Adler32& adler, const Key* p, qsizetype n) { adler.Indices(p, n); }
};

// Where a copy from above that has taken the pixels before `i` ends: at the
// first pixel not equal to the one above, or at the start of a run of
// `full` pixels equal to their left neighbours (a copy from the left of a
// whole copy's length, which costs fewer bits).
template <class Rows>
int CopyFromAboveEnd(const typename Rows::Key* row, const typename Rows::Key* above, int i, int w,
                     int full) {
  int run = 0;  // pixels before i equal to their left neighbours
#if defined(__SSE2__)
  // Four pixels (sixteen indices) a step; a run of `full` pixels (more than
  // a step) has the same start whichever step finds it.
  constexpr int lanes = Rows::kBpp == 3 ? 4 : 16;
  constexpr int all = (1 << lanes) - 1;
  const __m128i mask = _mm_set1_epi32(0xFFFFFF);
  auto same = [&](const void* a, const void* b) {
    const __m128i p = _mm_loadu_si128(static_cast<const __m128i*>(a));
    const __m128i q = _mm_loadu_si128(static_cast<const __m128i*>(b));
    if constexpr (Rows::kBpp == 3)
      return _mm_movemask_ps(_mm_castsi128_ps(
          _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(p, q), mask), _mm_setzero_si128())));
    else
      return _mm_movemask_epi8(_mm_cmpeq_epi8(p, q));
  };
  for (; i + lanes <= w; i += lanes) {
    if (same(row + i, above + i) != all) break;  // the last step pixel by pixel
    const int sameLeft = same(row + i, row + i - 1);
    if (sameLeft == all) {
      run += lanes;
      if (run >= full) return i + lanes - run;
      continue;
    }
    if (run + __builtin_ctz(~sameLeft) >= full) return i - run;
    run = __builtin_clz(~unsigned(sameLeft) << (32 - lanes));  // the equal pixels at the end
  }
#endif
  for (; i < w && Rows::Same(row[i], above[i]); ++i) {
    if (!Rows::Same(row[i], row[i - 1])) {
      run = 0;
    } else if (++run == full) {
      return i - run + 1;
    }
  }
  return i;
}

// The unfiltered scanlines of `rows` (w x h) into `z`; returns their
// Adler-32. At each pixel: the run of pixels equal to the one on the left
// when it fills a whole copy or the copy from above is not clearly longer
// (the run's distance costs no extra bits), else that copy from above, else
// a literal. A copy from above goes on over the ends of the rows (the filter
// bytes are equal too) until it stops; rows longer than the deflate window
// are not copied from.
template <class Rows>
quint32 DeflateScanlines(const Rows& rows, int w, int h, Deflater& z) {
  using Key = typename Rows::Key;
  constexpr int bpp = Rows::kBpp;
  constexpr int kFullRun = 258 / bpp;  // pixels of the longest copy
  // A copy from above spends 11 extra bits on its distance, and literals of
  // the common colours have short codes: the copy is taken only when it is
  // longer than the run (or the literals) by this many pixels, which makes
  // the benchmark's diagram about 3 % smaller in full colour and 12 % with
  // a palette.
  constexpr int kAboveMargin = bpp == 3 ? 2 : 12;
  const quint64 stride = 1 + quint64(bpp) * quint64(w);
  const bool fromAbove = stride <= 32768;
  Adler32 adler;
  quint64 pending = 0;  // bytes of a copy from above not yet written
  // The byte at `pos` of the stream (a filter byte is 0).
  auto byteAt = [&](quint64 pos) -> uint {
    const quint64 off = pos % stride;
    if (off == 0) return 0;
    uint d[bpp];
    Rows::Bytes(rows.Row(int(pos / stride))[(off - 1) / bpp], d);
    return d[(off - 1) % bpp];
  };
  // Writes the pending copy that ends before `pos`; one of 1 or 2 bytes
  // (only with one byte per pixel) as literals.
  auto flush = [&](quint64 pos) {
    if (pending >= 3) {
      z.Copy(pending, uint(stride));
    } else {
      for (quint64 i = pending; i > 0; --i) z.Literal(byteAt(pos - i));
    }
    pending = 0;
  };
  for (int y = 0; y < h; ++y) {
    const Key* row = rows.Row(y);
    const Key* above = y > 0 && fromAbove ? rows.Row(y - 1) : nullptr;
    adler.Byte(0);  // the filter byte: none
    if (pending)
      ++pending;
    else if (above && Rows::Same(row[0], above[0]))
      pending = 1;
    else
      z.Literal(0);
    int x = 0;
    while (x < w) {
      const int left = x > 0 ? Rows::Run(row + x, row + x - 1, w - x, 0) : 0;
      // The copy from above is longer only if it takes the pixel where the
      // run stopped; it ends where a run of a whole copy's length begins
      // (what follows the frame at the start of a flat row), so that a long
      // run is looked at only once more.
      int up = 0;
      if (above && left < kFullRun && x + left < w &&
          Rows::Same(row[x + left], above[x + left]) &&
          Rows::Run(row + x, above + x, left, 1) == left) {
        up = CopyFromAboveEnd<Rows>(row, above, x + left + 1, w, kFullRun) - x;
      }
      if (up > left + kAboveMargin) {
        Rows::Sum(adler, row + x, up);
        pending += quint64(up) * bpp;
        x += up;
        continue;
      }
      if (pending) flush(quint64(y) * stride + 1 + quint64(x) * bpp);
      uint d[bpp];
      if (left * bpp >= 3) {
        Rows::Bytes(row[x - 1], d);
        z.Copy(quint64(left) * bpp, bpp);
        adler.Repeat(d, bpp, quint64(left));
        x += left;
      } else {
        Rows::Bytes(row[x], d);
        for (int c = 0; c < bpp; ++c) z.Literal(d[c]);
        adler.Bytes(d, bpp);
        ++x;
      }
    }
  }
  if (pending) flush(quint64(h) * stride);
  return adler.Value();
}

void PutBE32(uchar* p, quint32 v) {
  p[0] = uchar(v >> 24);
  p[1] = uchar(v >> 16);
  p[2] = uchar(v >> 8);
  p[3] = uchar(v);
}

bool WriteChunk(QIODevice& device, const char* type, const uchar* data, qsizetype n) {
  uchar head[8];
  PutBE32(head, quint32(n));
  std::memcpy(head + 4, type, 4);
  uchar tail[4];
  PutBE32(tail, Crc32(Crc32(0, head + 4, 4), data, n));
  return device.write(reinterpret_cast<const char*>(head), 8) == 8 &&
         (n == 0 || device.write(reinterpret_cast<const char*>(data), n) == n) &&
         device.write(reinterpret_cast<const char*>(tail), 4) == 4;
}

// One index per pixel into `indices` and the colours into `palette` when
// the picture has at most 256 colours; false (the palette empty) otherwise.
bool IndexPixels(const QImage& image, uchar* indices, std::vector<QRgb>& palette) {
  const int w = image.width(), h = image.height();
  palette.clear();
  // A small open hash of the colours met.
  std::array<QRgb, 1024> keys{};
  std::array<int, 1024> slots;
  slots.fill(-1);
  uchar* o = indices;
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w;) {
      const QRgb c = line[x] | 0xFF000000u;
      std::size_t k = ((c * 2654435761u) >> 22) & 1023;
      while (slots[k] >= 0 && keys[k] != c) k = (k + 1) & 1023;
      if (slots[k] < 0) {
        if (palette.size() == 256) {
          palette.clear();
          return false;
        }
        keys[k] = c;
        slots[k] = int(palette.size());
        palette.push_back(c);
      }
      // The pixels of the same colour that follow take the same index.
      const int n = 1 + RgbRows::Run(line + x + 1, line + x, w - x - 1, 0);
      std::memset(o, slots[k], std::size_t(n));
      o += n;
      x += n;
    }
  }
  return true;
}

}  // namespace

bool WritePng(const QImage& source, QIODevice& device) {
  if (source.isNull()) return false;
  QImage image = source.format() == QImage::Format_RGB32 ? source
                                                         : source.convertToFormat(QImage::Format_ARGB32);
  if (image.format() != QImage::Format_RGB32) {
    // A picture that is not wholly opaque keeps its transparency through
    // the image writer.
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(line[x]) != 255) return source.save(&device, "PNG");
    }
  }
  const int w = image.width(), h = image.height();
  std::vector<QRgb> palette;
  const std::unique_ptr<uchar[]> indices(new uchar[std::size_t(w) * std::size_t(h)]);
  const bool indexed = IndexPixels(image, indices.get(), palette);
  Deflater z;
  const quint32 adler = indexed ? DeflateScanlines(IndexRows{indices.get(), w}, w, h, z)
                                : DeflateScanlines(RgbRows{image}, w, h, z);
  z.Finish(adler);

  static const uchar signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  uchar header[13];
  PutBE32(header, quint32(w));
  PutBE32(header + 4, quint32(h));
  header[8] = 8;                             // bits per sample
  header[9] = indexed ? 3 : 2;               // indexed or truecolour
  header[10] = header[11] = header[12] = 0;  // deflate, no filter method, not interlaced
  if (device.write(reinterpret_cast<const char*>(signature), 8) != 8 ||
      !WriteChunk(device, "IHDR", header, 13))
    return false;
  if (indexed) {
    std::vector<uchar> plte;
    for (QRgb c : palette) plte.insert(plte.end(), {uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c))});
    if (!WriteChunk(device, "PLTE", plte.data(), qsizetype(plte.size()))) return false;
  }
  return WriteChunk(device, "IDAT", z.data(), z.size()) &&
         WriteChunk(device, "IEND", nullptr, 0);
}
