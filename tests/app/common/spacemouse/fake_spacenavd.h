#pragma once

// A spacenavd of our own for tests: it listens on a UNIX socket (handed to
// the program through SPNAV_SOCKET), greets a client as the daemon does and
// sends it scripted events. A thread of its own accepts and answers; events
// are written from the test's thread.

#include "spacenav_protocol.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <thread>

class FakeSpacenavd {
public:
    // Listens at `socketPath` and points SPNAV_SOCKET at it.
    explicit FakeSpacenavd(std::string socketPath);
    ~FakeSpacenavd();
    FakeSpacenavd(const FakeSpacenavd&) = delete;
    FakeSpacenavd& operator=(const FakeSpacenavd&) = delete;

    // Waits until `count` clients have connected and been greeted, in all.
    bool waitForConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    int connections() const { return accepted.load(); }

    // To the client connected now; false when there is none.
    bool send(const spacenav::Event& event);
    bool sendBytes(std::span<const std::byte> bytes);
    // True when the client has read everything sent to it (or there is none).
    bool allRead();
    // Hangs up on the client, as a daemon that stops does; it keeps listening.
    void dropClient();

    static spacenav::Event motion(std::array<int, 6> axes, int periodMs = 16);
    static spacenav::Event press(int button);

private:
    void serve();
    void greet(int client);

    std::string path;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::mutex clientMutex;
    int client = -1;
    std::atomic<int> accepted{0};
    std::thread thread;
};
