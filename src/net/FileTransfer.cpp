/*
 * Downloads a URL into memory under a size and a time limit, and writes the file only after the
 * answer has passed each check. The coroutine waits for the reply, then tests for timeout, size,
 * HTTP status, length and emptiness in turn; the first failure sets the error text and ends it.
 */
#include "FileTransfer.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUrl>

#include <chrono>

namespace qv::net {

QCoro::Task<FileDownloadResult> transferToFile(QString url, QString path, DownloadLimits limits)
{
    FileDownloadResult result;
    // The coroutine resumes inside the reply's finished signal: both objects may only go later.
    auto *network = new QNetworkAccessManager;
    QPointer<QNetworkReply> reply = network->get(QNetworkRequest(QUrl(url)));
    // Runs at each co_return. The progress handler holds a reference to tooLarge, which dies with
    // the coroutine, so it is disconnected first; the reply goes with its parent, the manager.
    const auto cleanup = qScopeGuard([network, reply] {
        if (reply)
            QObject::disconnect(reply, &QNetworkReply::downloadProgress, nullptr, nullptr);
        network->deleteLater();
    });

    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limits, &tooLarge](qint64 received, qint64 total) {
        // total is -1 while the length is unknown, so received has to be checked as well.
        if (received > limits.maxBytes || total > limits.maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    const bool finished = co_await qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(limits.totalMs));
    if (!finished) {
        reply->abort();
        result.error = QStringLiteral("no complete answer within %1 s").arg(limits.totalMs / 1000);
        co_return result;
    }
    // abort also finishes the reply, so this comes before the general error test, which would
    // report a mere cancellation.
    if (tooLarge) {
        result.error = QStringLiteral("the answer is larger than %1 bytes").arg(limits.maxBytes);
        co_return result;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        // A 404 gives "HTTP 404"; without a status, or with a 200 that broke off, Qt's own text is
        // used.
        result.error = status != 0 && status != 200 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
        co_return result;
    }
    const QByteArray body = reply->readAll();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != body.size()) {
        result.error = QStringLiteral("the answer was cut off (%1 of %2 bytes)").arg(body.size()).arg(announced.toLongLong());
        co_return result;
    }
    if (body.isEmpty()) {
        result.error = QStringLiteral("the answer is empty");
        co_return result;
    }
    // QSaveFile replaces the target only at commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        result.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        co_return result;
    }
    result.ok = true;
    co_return result;
}

} // namespace qv::net
