/*
 * Parses OBJ text into arrays of positions, texture coordinates and normals, plus faces whose
 * corners hold zero-based indices. parseObj cuts the text into parts at line ends and walks each
 * part twice, in parallel when there are several: first to count elements, then to store them.
 * Between the passes the counts become starting offsets, so the parts write to separate ranges of
 * the shared arrays and can resolve relative indices on their own. Both passes must classify lines
 * alike, or elements would land outside their part's range. Faces and directives stay in one list
 * per part, kept in file order.
 */
#include "model_import/obj_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace all {

namespace {

// Other takes in whatever is not stored, such as groups and smoothing, and also a keyword with no
// blank after it.
enum class Statement { Vertex, TexCoord, Normal, Face, UseMaterial, MaterialLibrary, Other };

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* skipBlanks(const char* p, const char* end) {
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

const char* tokenEnd(const char* p, const char* end) {
    while (p < end && !isBlank(*p))
        ++p;
    return p;
}

// The strict comparison leaves room to read p[length], so a bare "usemtl" at the end of a line
// does not match.
bool keyword(const char* p, const char* end, const char* word, std::size_t length) {
    return std::size_t(end - p) > length && std::memcmp(p, word, length) == 0 && isBlank(p[length]);
}

// What a line states, and where its arguments start. `p` is past the
// line's leading blanks, `end` its text's end.
Statement classify(const char*& p, const char* end) {
    const std::size_t left = std::size_t(end - p);
    // A shorter text cannot hold a keyword and its blank, and the tests below read p[1].
    if (left < 2)
        return Statement::Other;
    if (p[0] == 'v') {
        if (isBlank(p[1])) {
            p += 2;
            return Statement::Vertex;
        }
        if (left >= 3 && isBlank(p[2]) && (p[1] == 't' || p[1] == 'n')) {
            const Statement statement = p[1] == 't' ? Statement::TexCoord : Statement::Normal;
            p += 3;
            return statement;
        }
        return Statement::Other;
    }
    if (p[0] == 'f' && isBlank(p[1])) {
        p += 2;
        return Statement::Face;
    }
    if (keyword(p, end, "usemtl", 6)) {
        p += 7;
        return Statement::UseMaterial;
    }
    if (keyword(p, end, "mtllib", 6)) {
        p += 7;
        return Statement::MaterialLibrary;
    }
    return Statement::Other;
}

// The first LF, CR or NUL in [p, end), or `end`: sixteen bytes at a time
// where SSE2 is there, since every byte of the file passes here twice.
const char* findLineStop(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    // Each load takes sixteen bytes, so the loop ends when fewer are left and the byte loop below
    // does the rest.
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)),
                                           _mm_cmpeq_epi8(bytes, nul));
        // Bit i of the mask belongs to byte i, so the lowest set bit is the first stop: 0b101000
        // gives p + 3. A mask of zero must not reach __builtin_ctz, whose result is undefined for
        // it.
        if (const int mask = _mm_movemask_epi8(stops))
            return p + __builtin_ctz(unsigned(mask));
    }
#endif
    while (p < end && *p != '\n' && *p != '\r' && *p != '\0')
        ++p;
    return p;
}

// Calls `visit(statement, arguments, end)` for every line of [begin, end)
// until it returns false. A line ends at LF or CR; its text at a NUL.
template <typename Visit>
void forEachLine(const char* begin, const char* end, Visit&& visit) {
    const char* p = begin;
    while (p < end) {
        const char* line = p;
        p = findLineStop(p, end);
        const char* text = p;
        // What follows a NUL up to the line's end is not read.
        while (p < end && *p == '\0')
            p = findLineStop(p + 1, end);
        const char* next = p < end ? p + 1 : p;
        const char* arguments = skipBlanks(line, text);
        // Blank and comment lines do not reach `visit`. That also covers CR LF: the CR ends the
        // line, and the LF then ends an empty one.
        if (arguments < text && *arguments != '#') {
            const Statement statement = classify(arguments, text);
            if (!visit(statement, arguments, text))
                return;
        }
        p = next;
    }
}

// The part's first line starts at `begin`; parts end where the next begins.
std::vector<std::pair<const char*, const char*>> splitAtLineEnds(const char* begin, const char* end,
                                                                 std::size_t partBytes) {
    std::vector<std::pair<const char*, const char*>> parts;
    partBytes = std::max<std::size_t>(partBytes, 1);
    const char* start = begin;
    while (start < end) {
        // With partBytes 3, "ab\ncd\nef" splits into "ab\ncd\n" and "ef": the search starts at
        // byte 3 and finds the LF at 5. A part can so be longer than partBytes, and text whose
        // lines end in CR alone stays in one piece.
        const char* cut = std::size_t(end - start) > partBytes ? start + partBytes : end;
        if (cut < end) {
            const void* lineEnd = std::memchr(cut, '\n', std::size_t(end - cut));
            cut = lineEnd ? static_cast<const char*>(lineEnd) + 1 : end;
        }
        parts.emplace_back(start, cut);
        start = cut;
    }
    return parts;
}

// Serves both as a number of elements and as the index the next one gets. 64 bits wide, so that
// the sums can be checked before indices are narrowed to 32.
struct Counts {
    std::uint64_t positions = 0;
    std::uint64_t texCoords = 0;
    std::uint64_t normals = 0;
};

constexpr std::uint64_t kCancelPollLines = 4096;

// Polled at a part's first line and every few thousand after.
bool cancelled(const ObjParseOptions& options, std::uint64_t& lines) {
    // The step comes first so that it happens whatever the rest yields: calls 0, 4096, 8192 and so
    // on look at the flag. Blank and comment lines are not counted.
    return lines++ % kCancelPollLines == 0 && options.cancel &&
           options.cancel->load(std::memory_order_relaxed);
}

// A number that reads but does not fit a float: infinite where it is too
// large, 0 where too small, as strtof has it (which follows the locale).
float outOfFloatRange(const char* start, const char* stop) {
    double wide = 0.0;
    const auto [at, error] = std::from_chars(start, stop, wide);
    const bool negative = start < stop && *start == '-';
    if (error == std::errc()) {
        // 1e39 reads as a double above the float maximum of about 3.4e38 and gives infinity; 1e-50
        // goes on to the conversion below, which rounds it to 0.
        if (std::abs(wide) > double(std::numeric_limits<float>::max()))
            return negative ? -std::numeric_limits<float>::infinity()
                            : std::numeric_limits<float>::infinity();
        return float(wide);
    }
    // Beyond a double too: the exponent's sign tells which way.
    const char* exponent = std::find_if(start, at, [](char c) { return c == 'e' || c == 'E'; });
    // "1e-400" has a '-' after its 'e' and gives 0, "1e400" gives infinity. Without an exponent
    // find_if returns `at`, and the bound keeps exponent[1] from being read.
    const bool tiny = exponent + 1 < at && exponent[1] == '-';
    if (tiny)
        return negative ? -0.0f : 0.0f;
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
}

// A real number, or 0 where none reads; the prefix that reads where one
// does, as strtod would.
float parseReal(const char*& p, const char* end) {
    p = skipBlanks(p, end);
    const char* stop = tokenEnd(p, end);
    // std::from_chars accepts a leading '-' but no '+', so the '+' is stepped over here.
    const char* start = p < stop && *p == '+' ? p + 1 : p;
    float value = 0.0f;
    // A number missing at the end of the line is an empty token, which from_chars rejects: "vt
    // 0.5" is stored as (0.5, 0).
    const auto [at, error] = std::from_chars(start, stop, value);
    if (error == std::errc::result_out_of_range) {
        value = outOfFloatRange(start, stop);
    } else if (error != std::errc()) {
        value = 0.0f;
    }
    (void)at;
    // The whole token is consumed whether it read or not, so a bad number does not shift those
    // after it: "1.5x 2" gives 1.5 and then 2.
    p = stop;
    return value;
}

// An index field: optional sign and decimal digits, as a 64-bit value that
// stops growing once it is far past any count the file can have. False when
// something else is written.
bool parseIndex(const char*& p, const char* end, std::int64_t& value, bool& present) {
    // The cap keeps the multiplication below from overflowing, as ten times 2^40 is far under the
    // 64-bit limit. A capped value still exceeds any total parseObj admits, so resolve refuses it
    // rather than wrapping it to a valid index.
    constexpr std::int64_t kFarPastAnyCount = std::int64_t(1) << 40;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
        // A sign without a digit is unreadable, whereas an empty field, as in "1//3", reads with
        // `present` false.
        if (p == end || *p < '0' || *p > '9')
            return false;
    }
    std::int64_t magnitude = 0;
    present = false;
    while (p < end && *p >= '0' && *p <= '9') {
        magnitude = std::min(magnitude * 10 + (*p - '0'), kFarPastAnyCount);
        present = true;
        ++p;
    }
    value = negative ? -magnitude : magnitude;
    return p == end || *p == '/';
}

// Resolves an OBJ index against `total` elements, `before` of them read
// before this face: 1-based, negative counting back, 0 or empty absent.
// False when it names no element.
bool resolve(std::int64_t value, bool present, std::uint64_t before, std::uint64_t total,
             std::uint32_t& index) {
    if (!present || value == 0) {
        index = ObjCorner::kAbsent;
        return true;
    }
    // With 8 elements read before the face, 3 gives 2, -1 gives 7, the latest one, and -9 gives
    // -1, which is refused. A positive index may name an element further down the file, since it
    // is held against the total.
    const std::int64_t resolved = value > 0 ? value - 1 : std::int64_t(before) + value;
    if (resolved < 0 || std::uint64_t(resolved) >= total)
        return false;
    index = std::uint32_t(resolved);
    return true;
}

std::string trimmedRest(const char* p, const char* end) {
    p = skipBlanks(p, end);
    while (end > p && isBlank(end[-1]))
        --end;
    return std::string(p, end);
}

// Written by the task of one part alone, so the parts need no lock; parseObj adds the counters up
// afterwards.
struct PartResult {
    ObjFaces faces;
    std::uint64_t fewerThanThreeCorners = 0;
    std::uint64_t outOfRange = 0;
    std::uint64_t unreadable = 0;
    bool cancelled = false;
};

// The second pass over one part. m_read starts at the number of elements in all earlier parts and
// moves on with each one stored, so it is both the next free slot and the count a negative index
// goes back from.
class PartParser {
public:
    PartParser(ObjDocument& document, const Counts& base, const Counts& total, PartResult& result)
        : m_document(document)
        , m_read(base)
        , m_total(total)
        , m_result(result) {}

    void parse(const char* begin, const char* end, const ObjParseOptions& options) {
        std::uint64_t lines = 0;
        forEachLine(begin, end, [&](Statement statement, const char* p, const char* text) {
            if (cancelled(options, lines)) {
                m_result.cancelled = true;
                return false;
            }
            switch (statement) {
            case Statement::Vertex: {
                const float x = parseReal(p, text), y = parseReal(p, text), z = parseReal(p, text);
                // The arrays already have their final size, so tasks can write their own slots
                // side by side without one of them moving the storage.
                m_document.positions[m_read.positions++] = glm::vec3(x, y, z);
                break;
            }
            case Statement::TexCoord: {
                const float u = parseReal(p, text), v = parseReal(p, text);
                m_document.texCoords[m_read.texCoords++] = glm::vec2(u, v);
                break;
            }
            case Statement::Normal: {
                const float x = parseReal(p, text), y = parseReal(p, text), z = parseReal(p, text);
                m_document.normals[m_read.normals++] = glm::vec3(x, y, z);
                break;
            }
            case Statement::Face:
                face(p, text);
                break;
            case Statement::UseMaterial:
            case Statement::MaterialLibrary:
                // The last value is the number of faces this part has kept so far, which places
                // the directive before the face of that number. Rejected faces add no corner count
                // and so do not shift it.
                m_result.faces.directives.push_back(
                    {statement == Statement::UseMaterial ? ObjDirective::Kind::UseMaterial
                                                         : ObjDirective::Kind::MaterialLibrary,
                     trimmedRest(p, text), m_result.faces.cornerCounts.size()});
                break;
            case Statement::Other:
                break;
            }
            return true;
        });
    }

private:
    enum class Corner { Sound, OutOfRange, Unreadable };

    // Reads one token of the form "v", "v/t", "v//n" or "v/t/n"; a third '/' makes it unreadable.
    // In "5//2" the middle field is not present, so the texture coordinate becomes kAbsent.
    Corner corner(const char* p, const char* end, ObjCorner& corner) const {
        std::int64_t values[3] = {0, 0, 0};
        bool present[3] = {false, false, false};
        int field = 0;
        for (;;) {
            if (!parseIndex(p, end, values[field], present[field]))
                return Corner::Unreadable;
            if (p == end)
                break;
            ++p; // the '/'
            if (++field == 3)
                return Corner::Unreadable;
        }
        // resolve would let a position of 0 or an empty one pass as absent, but a corner cannot do
        // without a position, so it is refused beforehand.
        if (!present[0] || values[0] == 0)
            return Corner::OutOfRange;
        const bool inRange =
            resolve(values[0], true, m_read.positions, m_total.positions, corner.position) &&
            resolve(values[1], present[1], m_read.texCoords, m_total.texCoords, corner.texCoord) &&
            resolve(values[2], present[2], m_read.normals, m_total.normals, corner.normal);
        return inRange ? Corner::Sound : Corner::OutOfRange;
    }

    // Corners go straight into the part's list and are cut off again at `first` when the face is
    // rejected, which spares a temporary vector per face. A rejected face leaves neither corners
    // nor a corner count, so the two lists stay in step.
    void face(const char* p, const char* end) {
        std::vector<ObjCorner>& corners = m_result.faces.corners;
        const std::size_t first = corners.size();
        bool unreadable = false;
        bool outOfRange = false;
        std::uint64_t count = 0;
        for (p = skipBlanks(p, end); p < end; p = skipBlanks(p, end)) {
            const char* stop = tokenEnd(p, end);
            ObjCorner resolved;
            const Corner state = corner(p, stop, resolved);
            unreadable |= state == Corner::Unreadable;
            outOfRange |= state == Corner::OutOfRange;
            // After a failure no further corner is stored, but the rest are still read, because an
            // unreadable one changes how the face is counted.
            if (!unreadable && !outOfRange)
                corners.push_back(resolved);
            ++count;
            p = stop;
        }
        // A face is counted under one reason: unreadable goes before too few corners, and that
        // before out of range. "f 1 x" counts as unreadable although it has just two corners.
        if (unreadable)
            ++m_result.unreadable;
        else if (count < 3)
            ++m_result.fewerThanThreeCorners;
        else if (outOfRange)
            ++m_result.outOfRange;
        if (unreadable || count < 3 || outOfRange || count > UINT32_MAX) {
            corners.resize(first);
            return;
        }
        m_result.faces.cornerCounts.push_back(std::uint32_t(count));
    }

    ObjDocument& m_document;
    Counts m_read;
    const Counts& m_total;
    PartResult& m_result;
};

// The first pass: it counts by the classification the second pass stores by, and parses no
// numbers. When `stopped` is set the counts are incomplete and must not be used for sizes or
// offsets.
Counts countElements(const char* begin, const char* end, const ObjParseOptions& options, bool& stopped) {
    Counts counts;
    std::uint64_t lines = 0;
    forEachLine(begin, end, [&](Statement statement, const char*, const char*) {
        if (cancelled(options, lines)) {
            stopped = true;
            return false;
        }
        counts.positions += statement == Statement::Vertex;
        counts.texCoords += statement == Statement::TexCoord;
        counts.normals += statement == Statement::Normal;
        return true;
    });
    return counts;
}

template <typename Body>
void forEachPart(std::size_t count, Body&& body) {
    // A single part runs on the calling thread, without going through the TBB scheduler.
    if (count == 1) {
        body(0);
        return;
    }
    // The grain size of 1 lets the range be split down to single parts, which are large pieces of
    // work already.
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          for (std::size_t i = r.begin(); i != r.end(); ++i)
                              body(i);
                      });
}

} // namespace

ObjDocument parseObj(std::span<const unsigned char> bytes, const ObjParseOptions& options) {
    ObjDocument document;
    const char* begin = reinterpret_cast<const char*>(bytes.data());
    const auto parts = splitAtLineEnds(begin, begin + bytes.size(), options.partBytes);
    if (parts.empty())
        return document;

    // Two passes over each part: the first counts the elements, so that the
    // second knows where its own go and what a relative index names.
    std::vector<Counts> counts(parts.size());
    // char and not bool: vector<bool> packs its elements into shared words, and tasks writing
    // neighbouring ones would race.
    std::vector<char> stopped(parts.size(), 0);
    forEachPart(parts.size(), [&](std::size_t i) {
        bool stop = false;
        counts[i] = countElements(parts[i].first, parts[i].second, options, stop);
        stopped[i] = stop;
    });
    // Incomplete counts would size the arrays wrongly, so a cancelled first pass returns before
    // anything is stored in the document.
    for (char stop : stopped)
        if (stop) {
            document.cancelled = true;
            return document;
        }
    std::vector<Counts> bases(parts.size());
    Counts total;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A running sum: parts with 3, 5 and 2 positions start at 0, 3 and 8, and the total is 10.
        bases[i] = total;
        total.positions += counts[i].positions;
        total.texCoords += counts[i].texCoords;
        total.normals += counts[i].normals;
    }
    // Corners hold 32-bit indices; a file under 4 GB has far fewer elements.
    constexpr std::uint64_t kMaxElements = ObjCorner::kAbsent;
    // Staying below kAbsent also keeps that value free to mean that a corner has no such element.
    if (total.positions >= kMaxElements || total.texCoords >= kMaxElements || total.normals >= kMaxElements)
        throw std::length_error("more OBJ elements than 32-bit indices reach");
    // Must happen before the second pass starts: its tasks write by index and do not grow the
    // arrays.
    document.positions.resize(total.positions);
    document.texCoords.resize(total.texCoords);
    document.normals.resize(total.normals);

    std::vector<PartResult> results(parts.size());
    forEachPart(parts.size(), [&](std::size_t i) {
        PartParser(document, bases[i], total, results[i]).parse(parts[i].first, parts[i].second, options);
    });
    document.parts.reserve(parts.size());
    // Goes by part number, so the faces come in file order whichever task finished first. If
    // `cancelled` was set during the second pass, the arrays and faces are incomplete.
    for (PartResult& result : results) {
        document.cancelled |= result.cancelled;
        document.fewerThanThreeCorners += result.fewerThanThreeCorners;
        document.outOfRange += result.outOfRange;
        document.unreadable += result.unreadable;
        document.parts.push_back(std::move(result.faces));
    }
    return document;
}

} // namespace all
