#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace all {

// The reader program's messages and scenes in this machine's byte order: both
// ends are the same build.
class ByteWriter {
public:
    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void put(const T& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof(T));
    }
    void putBytes(std::span<const unsigned char> bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    // A count, then the items.
    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void putArray(const std::vector<T>& values) {
        put(std::uint64_t(values.size()));
        putBytes({reinterpret_cast<const unsigned char*>(values.data()), values.size() * sizeof(T)});
    }
    void putString(std::string_view text) {
        put(std::uint64_t(text.size()));
        putBytes({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    }

    std::vector<unsigned char>& bytes() { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

// Reads what ByteWriter wrote and trusts none of it: every count is checked
// against the bytes that are left before anything is allocated for it. The
// first fault stops the reading; later reads return zeros and `ok()` says so.
class ByteReader {
public:
    explicit ByteReader(std::span<const unsigned char> bytes)
        : m_bytes(bytes) {}

    bool ok() const { return m_fault.empty(); }
    const std::string& fault() const { return m_fault; }
    void fail(std::string fault) {
        if (m_fault.empty())
            m_fault = std::move(fault);
        m_at = m_bytes.size();
    }
    std::size_t left() const { return m_bytes.size() - m_at; }
    bool atEnd() const { return m_at == m_bytes.size(); }

    template <typename T>
    requires std::is_trivially_copyable_v<T> T get() {
        T value{};
        if (left() < sizeof(T)) {
            fail("cut short");
            return value;
        }
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }

    // A count of items of at least `itemBytes` each, no more than the bytes
    // left can hold and no more than `most`; 0 after a fault.
    std::size_t count(std::uint64_t itemBytes, std::uint64_t most = UINT64_MAX) {
        const auto n = get<std::uint64_t>();
        if (!ok())
            return 0;
        if (n > most || (itemBytes > 0 && n > left() / itemBytes)) {
            fail("a count of " + std::to_string(n) + " that the bytes left cannot hold");
            return 0;
        }
        return std::size_t(n);
    }

    template <typename T>
    requires std::is_trivially_copyable_v<T> std::vector<T> getArray() {
        const std::size_t n = count(sizeof(T));
        std::vector<T> values(n);
        if (n > 0) {
            std::memcpy(values.data(), m_bytes.data() + m_at, n * sizeof(T));
            m_at += n * sizeof(T);
        }
        return values;
    }

    std::string getString(std::uint64_t most) {
        const std::size_t n = count(1, most);
        std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_at), n);
        m_at += n;
        return text;
    }

    // The rest, as a view into the bytes read.
    std::span<const unsigned char> rest() {
        const auto bytes = m_bytes.subspan(m_at);
        m_at = m_bytes.size();
        return bytes;
    }

private:
    std::span<const unsigned char> m_bytes;
    std::size_t m_at = 0;
    std::string m_fault;
};

} // namespace all
