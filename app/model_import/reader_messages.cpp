/*
 * Frames and codes the messages exchanged with a reader over a socket: a 32-bit kind and a 64-bit
 * length, then the payload. The send and receive functions loop on the descriptor until a whole
 * message has passed, while ReaderMessageAssembler takes bytes in pieces of any size and hands out
 * whole messages. Payloads carry no field names, so each encode function and its decode partner
 * must keep the same fields, widths and order.
 */
#include "model_import/reader_messages.h"

#include "model_import/byte_stream.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace all {

namespace {

// Warnings and reasons are one line each; the importer keeps only the first
// warnings anyway.
constexpr std::uint64_t kMaxLine = 4096;
constexpr std::uint64_t kMaxWarnings = 64;

} // namespace

// The length counts the payload alone. The vector is moved into the writer and back, so the header
// goes after what it already held.
void appendReaderMessageHeader(std::vector<unsigned char>& out, ReaderMessageKind kind,
                               std::uint64_t length) {
    ByteWriter w;
    w.bytes() = std::move(out);
    w.put(std::uint32_t(kind));
    w.put(length);
    out = std::move(w.bytes());
}

void appendReaderMessage(std::vector<unsigned char>& out, ReaderMessageKind kind,
                         std::span<const unsigned char> payload) {
    appendReaderMessageHeader(out, kind, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
}

// After a fault the place where the next message starts is unknown, so further bytes are dropped.
void ReaderMessageAssembler::feed(std::span<const unsigned char> bytes) {
    if (m_fault.empty())
        m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

// Call until it returns nothing, as one feed may complete several messages. Nothing means either
// that more bytes are needed or that m_fault is set. Kind and length are judged as soon as the
// header is in, so an oversized message is refused before its payload is gathered.
std::optional<ReaderMessage> ReaderMessageAssembler::next() {
    if (!m_fault.empty() || m_buffer.size() < kReaderMessageHeaderBytes)
        return std::nullopt;
    ByteReader header({m_buffer.data(), kReaderMessageHeaderBytes});
    const auto kind = header.get<std::uint32_t>();
    const auto length = header.get<std::uint64_t>();
    // Relies on the kinds being numbered without gaps from Request to Answer.
    if (kind < std::uint32_t(ReaderMessageKind::Request) || kind > std::uint32_t(ReaderMessageKind::Answer)) {
        m_fault = "a message of unknown kind " + std::to_string(kind);
        m_buffer.clear();
        return std::nullopt;
    }
    if (length > m_maxPayload) {
        m_fault = "a message of " + std::to_string(length) + " bytes, more than " +
                  std::to_string(m_maxPayload) + " may be";
        m_buffer.clear();
        return std::nullopt;
    }
    // Subtracting cannot wrap, as the buffer holds at least a header here.
    if (m_buffer.size() - kReaderMessageHeaderBytes < length)
        return std::nullopt;
    ReaderMessage message;
    message.kind = ReaderMessageKind(kind);
    if (m_buffer.size() == kReaderMessageHeaderBytes + length) {
        // The usual case, and the one of a large scene: no second copy.
        message.payload = std::move(m_buffer);
        message.payload.erase(message.payload.begin(),
                              message.payload.begin() + std::ptrdiff_t(kReaderMessageHeaderBytes));
        m_buffer.clear();
        return message;
    }
    // Bytes past this message stay as the start of the next: with a payload of 5 and 8 bytes after
    // the header, 3 remain.
    const auto begin = m_buffer.begin() + std::ptrdiff_t(kReaderMessageHeaderBytes);
    message.payload.assign(begin, begin + std::ptrdiff_t(length));
    m_buffer.erase(m_buffer.begin(), begin + std::ptrdiff_t(length));
    return message;
}

namespace {

// A read may return less than asked, so it goes on until size bytes are in. The end of the stream
// counts as failure, and a size of 0 succeeds without reading.
bool readAll(int fd, unsigned char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, into, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= std::size_t(got);
    }
    return true;
}

} // namespace

bool sendReaderMessage(int fd, ReaderMessageKind kind, std::span<const unsigned char> payload) {
    std::vector<unsigned char> message;
    appendReaderMessage(message, kind, payload);
    for (std::size_t done = 0; done < message.size();) {
        // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE, which would end the
        // process by default.
        const ssize_t sent = ::send(fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        done += std::size_t(sent);
    }
    return true;
}

std::optional<ReaderMessage> receiveReaderMessage(int fd) {
    unsigned char header[kReaderMessageHeaderBytes];
    if (!readAll(fd, header, sizeof header))
        return std::nullopt;
    std::uint32_t kind = 0;
    std::uint64_t length = 0;
    // Copied out as native numbers, in the order appendReaderMessageHeader writes them.
    std::memcpy(&kind, header, sizeof kind);
    std::memcpy(&length, header + sizeof kind, sizeof length);
    ReaderMessage message;
    message.kind = ReaderMessageKind(kind);
    message.payload.resize(std::size_t(length));
    if (!readAll(fd, message.payload.data(), message.payload.size()))
        return std::nullopt;
    return message;
}

// The model's bytes are not written here: they must follow these fields in the payload, where
// decodeReaderRequest takes the rest as the model.
std::vector<unsigned char> encodeReaderRequest(std::string_view suffix, const ImportLimits& limits) {
    ByteWriter w;
    w.putString(suffix);
    w.put(std::int32_t(limits.maxNodeDepth));
    w.put(std::uint64_t(limits.maxNodes));
    w.put(std::int32_t(limits.maxImageSide));
    w.put(limits.maxDecodedImageBytes);
    w.put(limits.maxResourceBytes);
    w.put(limits.maxReaderMemoryBytes);
    return std::move(w.bytes());
}

std::optional<ReaderRequest> decodeReaderRequest(std::span<const unsigned char> payload) {
    ByteReader in(payload);
    ReaderRequest request;
    request.suffix = in.getString(16);
    request.limits.maxNodeDepth = in.get<std::int32_t>();
    request.limits.maxNodes = std::size_t(in.get<std::uint64_t>());
    request.limits.maxImageSide = in.get<std::int32_t>();
    request.limits.maxDecodedImageBytes = in.get<std::uint64_t>();
    request.limits.maxResourceBytes = in.get<std::uint64_t>();
    request.limits.maxReaderMemoryBytes = in.get<std::uint64_t>();
    request.model = in.rest();
    if (!in.ok())
        return std::nullopt;
    return request;
}

std::vector<unsigned char> encodeResourceReply(std::span<const unsigned char> bytes, std::string_view error) {
    ByteWriter w;
    // An empty error is what marks success, so a failure needs a text, and an empty file can still
    // be sent as found.
    w.put(std::uint8_t(error.empty() ? 1 : 0));
    if (error.empty())
        w.putBytes(bytes);
    else
        w.putString(error);
    return std::move(w.bytes());
}

bool decodeResourceReply(std::span<const unsigned char> payload, std::vector<unsigned char>& bytes,
                         std::string& error) {
    ByteReader in(payload);
    const auto found = in.get<std::uint8_t>();
    if (found == 1) {
        const auto rest = in.rest();
        bytes.assign(rest.begin(), rest.end());
    } else {
        error = in.getString(kMaxLine);
    }
    // A tag above 1 was read as an error text and is refused here. On false the outputs may
    // already have been written.
    return in.ok() && in.atEnd() && found <= 1;
}

// Lines are cut to the length the decoder accepts, so that one long text does not cost the whole
// answer.
std::vector<unsigned char> encodeReaderAnswer(const ReaderAnswer& answer) {
    ByteWriter w;
    w.put(std::uint64_t(answer.warnings.size()));
    for (const std::string& warning : answer.warnings)
        w.putString(std::string_view(warning).substr(0, kMaxLine));
    w.put(std::uint8_t(answer.error.empty() ? 1 : 0));
    if (answer.error.empty())
        w.putBytes(answer.scene);
    else
        w.putString(std::string_view(answer.error).substr(0, kMaxLine));
    return std::move(w.bytes());
}

std::optional<ReaderAnswer> decodeReaderAnswer(std::span<const unsigned char> payload, std::string& fault) {
    ByteReader in(payload);
    ReaderAnswer answer;
    const std::size_t warnings = in.count(8, kMaxWarnings);
    for (std::size_t i = 0; i < warnings && in.ok(); ++i)
        answer.warnings.push_back(in.getString(kMaxLine));
    const auto loaded = in.get<std::uint8_t>();
    if (loaded == 1) {
        answer.scene = in.rest();
    } else if (loaded == 0) {
        answer.error = in.getString(kMaxLine);
        // encodeReaderAnswer takes an empty error for success, so a refusal without text cannot be
        // its work.
        if (in.ok() && answer.error.empty())
            in.fail("a refusal without a reason");
    } else {
        in.fail("an answer that is neither scene nor refusal");
    }
    if (in.ok() && !in.atEnd())
        in.fail(std::to_string(in.left()) + " bytes after the answer");
    if (!in.ok()) {
        fault = in.fault();
        return std::nullopt;
    }
    return answer;
}

} // namespace all
