#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

/// Asks for web pages as the program does: user agent "Tockly", the system's proxy settings,
/// and an answer within the timeout. Nothing waits: the body arrives on the calling thread's
/// event loop.
class TUrlFetcher
{
public:
    explicit TUrlFetcher(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    TUrlFetcher(const TUrlFetcher&) = delete;
    TUrlFetcher& operator=(const TUrlFetcher&) = delete;
    ~TUrlFetcher();

    /// Requests the address and calls done once with the body as text: decoded in the system's
    /// encoding, each 10240-byte piece up to its first zero byte; empty on any failure, an
    /// error status or the timeout. done is not called once the fetcher is gone.
    void FetchUrlText(const QString& address, std::function<void(const QString& body)> done);

private:
    std::chrono::milliseconds fTimeout;
    std::unique_ptr<QNetworkAccessManager> fManager;
};

/// @return the text of a body as FetchUrlText hands it on
QString DecodeFetchedBody(const QByteArray& body);
