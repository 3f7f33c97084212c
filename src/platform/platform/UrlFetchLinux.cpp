#include "platform/UrlFetchLinux.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

constexpr qsizetype PieceSize = 10240;
/// A yes-or-no answer is a few bytes; a site that sends more than this is not listened to.
constexpr qint64 MaximumBody = 1024 * 1024;

} // namespace

QString DecodeFetchedBody(const QByteArray& body)
{
    QByteArray text;
    for (qsizetype start = 0; start < body.size(); start += PieceSize) {
        const QByteArray piece = body.mid(start, PieceSize);
        const qsizetype zero = piece.indexOf('\0');
        text += zero < 0 ? piece : piece.left(zero);
    }
    return QString::fromLocal8Bit(text);
}

TUrlFetcher::TUrlFetcher(std::chrono::milliseconds timeout) : fTimeout(timeout) {}

TUrlFetcher::~TUrlFetcher() = default;

void TUrlFetcher::FetchUrlText(const QString& address,
                               std::function<void(const QString& body)> done)
{
    if (!fManager) {
        // Made on first use: a program that never asks the web holds no network objects.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        fManager = std::make_unique<QNetworkAccessManager>();
    }
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tockly"));
    request.setTransferTimeout(int(fTimeout.count()));
    QNetworkReply* reply = fManager->get(request);
    // The reply belongs to the manager: with the fetcher gone, no answer is handed on.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply](qint64 received, qint64) {
                         if (received > MaximumBody)
                             reply->abort();
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            done(QString());
            return;
        }
        done(DecodeFetchedBody(reply->readAll()));
    });
}
