#pragma once

#include "model_import/model_importer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace all {

// What the viewer and its reader program (duoscope_model_reader) say to each
// other over one socket: messages of a kind and a length, then the payload.
enum class ReaderMessageKind : std::uint32_t {
    // Viewer to reader.
    Request = 1,  // the suffix, the limits, the model's bytes
    Resource = 2, // a file the reader asked for: its bytes, or why there are none
    // Reader to viewer.
    Progress = 3,       // the share done, a float
    ResourceWanted = 4, // a file the model names, as written in it
    Answer = 5,         // the warnings, then the scene or the reason there is none
};

struct ReaderMessage {
    ReaderMessageKind kind{};
    std::vector<unsigned char> payload;
};

constexpr std::size_t kReaderMessageHeaderBytes = 4 + 8;

void appendReaderMessage(std::vector<unsigned char>& out, ReaderMessageKind kind,
                         std::span<const unsigned char> payload);
// The header alone, for a payload sent from where it lies.
void appendReaderMessageHeader(std::vector<unsigned char>& out, ReaderMessageKind kind, std::uint64_t length);

// Cuts the reader's output into messages as it arrives, in pieces of any size.
// A header of an unknown kind or a length past `maxPayload` is a fault, seen
// before anything is allocated for it.
class ReaderMessageAssembler {
public:
    explicit ReaderMessageAssembler(std::uint64_t maxPayload)
        : m_maxPayload(maxPayload) {}

    void feed(std::span<const unsigned char> bytes);
    // The next whole message, if one has arrived; none after a fault.
    std::optional<ReaderMessage> next();
    const std::string& fault() const { return m_fault; }
    // Bytes of a message begun but not finished.
    bool partial() const { return !m_buffer.empty(); }

private:
    std::uint64_t m_maxPayload;
    std::vector<unsigned char> m_buffer;
    std::string m_fault;
};

// The reader program's side of the socket: blocking, whole messages. False,
// or nothing, once the viewer is gone.
bool sendReaderMessage(int fd, ReaderMessageKind kind, std::span<const unsigned char> payload);
std::optional<ReaderMessage> receiveReaderMessage(int fd);

struct ReaderRequest {
    std::string suffix;
    ImportLimits limits;
    std::span<const unsigned char> model; // into the payload it was read from
};
// A request's payload: this, then the model's bytes.
std::vector<unsigned char> encodeReaderRequest(std::string_view suffix, const ImportLimits& limits);
std::optional<ReaderRequest> decodeReaderRequest(std::span<const unsigned char> payload);

// Empty `error`: the bytes are the file.
std::vector<unsigned char> encodeResourceReply(std::span<const unsigned char> bytes, std::string_view error);
bool decodeResourceReply(std::span<const unsigned char> payload, std::vector<unsigned char>& bytes,
                         std::string& error);

struct ReaderAnswer {
    std::vector<std::string> warnings;
    // One of them: the encoded scene (a view into the payload it was read
    // from), or why there is none.
    std::span<const unsigned char> scene;
    std::string error;
};
std::vector<unsigned char> encodeReaderAnswer(const ReaderAnswer& answer);
std::optional<ReaderAnswer> decodeReaderAnswer(std::span<const unsigned char> payload, std::string& fault);

} // namespace all
