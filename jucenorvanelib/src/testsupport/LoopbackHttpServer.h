// LoopbackHttpServer: a tiny HTTP/1.1 server on 127.0.0.1 for tests, serving one fixed response
// to every request on a port chosen by the system. Start() binds and starts its thread; Stop()
// (or the destructor) ends it within a bounded time. Each connection gets the response and is
// closed. Test support only; never linked into a module.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <memory>
#include <string>

namespace Norvane::testing {

class LoopbackHttpServer : private juce::Thread
{
public:
    struct Response
    {
        int status = 200;
        std::string contentType = "application/octet-stream";
        std::string body;
    };

    explicit LoopbackHttpServer(Response response)
        : juce::Thread("Loopback HTTP")
        , mResponse(std::move(response))
    {
    }
    ~LoopbackHttpServer() override { Stop(); }

    bool Start()
    {
        // A client that hangs up early must fail the write, not kill the test process.
        std::signal(SIGPIPE, SIG_IGN);
        if (!mListener.createListener(0, "127.0.0.1"))
            return false;
        mPort = mListener.getBoundPort();
        return mPort > 0 && startThread();
    }

    void Stop()
    {
        signalThreadShouldExit();
        stopThread(5000);
        mListener.close();
    }

    int Port() const { return mPort; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }
    int RequestCount() const { return mRequests.load(); }

    // A port on 127.0.0.1 on which nothing listens (bound, then released).
    static int ClosedPort()
    {
        juce::StreamingSocket probe;
        if (!probe.createListener(0, "127.0.0.1"))
            return -1;
        const int port = probe.getBoundPort();
        probe.close();
        return port;
    }

private:
    static const char* Reason(int status)
    {
        switch (status)
        {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
        }
    }

    void run() override
    {
        while (!threadShouldExit())
        {
            const int ready = mListener.waitUntilReady(true, 50);
            if (ready < 0)
                return;
            if (ready == 0)
                continue;
            std::unique_ptr<juce::StreamingSocket> client(mListener.waitForNextConnection());
            if (client != nullptr)
                Serve(*client);
        }
    }

    void Serve(juce::StreamingSocket& client)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::string head;
        char byte = 0;
        while (head.find("\r\n\r\n") == std::string::npos)
        {
            if (threadShouldExit() || std::chrono::steady_clock::now() > deadline)
                return;
            const int ready = client.waitUntilReady(true, 50);
            if (ready < 0)
                return;
            if (ready == 0)
                continue;
            // A blocking read of one byte that has arrived: it returns at once and leaves the
            // socket blocking, so that the writes below wait for the client instead of failing.
            if (client.read(&byte, 1, true) != 1)
                return;
            head.push_back(byte);
        }
        ++mRequests;

        std::string reply = "HTTP/1.1 " + std::to_string(mResponse.status) + " " + Reason(mResponse.status) +
                            "\r\nContent-Type: " + mResponse.contentType +
                            "\r\nContent-Length: " + std::to_string(mResponse.body.size()) +
                            "\r\nConnection: close\r\n\r\n" + mResponse.body;
        size_t sent = 0;
        while (sent < reply.size() && !threadShouldExit())
        {
            const int written = client.write(reply.data() + sent, static_cast<int>(reply.size() - sent));
            if (written <= 0)
                return;
            sent += static_cast<size_t>(written);
        }
    }

    Response mResponse;
    juce::StreamingSocket mListener;
    int mPort = -1;
    std::atomic<int> mRequests{0};
};

} // namespace Norvane::testing
