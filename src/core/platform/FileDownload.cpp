#include "platform/FileDownload.h"

#include "platform/WholeFileWrite.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QFile>
#include <QScopeGuard>
#include <QUrl>

#include <chrono>
#include <cstring>
#include <memory>

namespace qv {

QCoro::Task<FileDownloadResult> downloadToFile(QString url, QString path, DownloadLimits limits)
{
    FileDownloadResult result;
    // The coroutine resumes inside the reply's finished signal: both objects may only go later.
    auto *network = new QNetworkAccessManager;
    QNetworkRequest request{QUrl(url)};
    // Redirects only on the vendor's own host (scheme, host and port): a refused one ends the
    // reply with an error, so nothing from elsewhere is written.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QPointer<QNetworkReply> reply = network->get(request);
    // The checks hold no reference into this frame, and go with it.
    auto tooLarge = std::make_shared<bool>(false);
    const auto cleanup = qScopeGuard([network, reply] {
        if (reply) {
            QObject::disconnect(reply, &QNetworkReply::metaDataChanged, nullptr, nullptr);
            QObject::disconnect(reply, &QNetworkReply::readyRead, nullptr, nullptr);
        }
        network->deleteLater();
    });

    // A length announced past the cap is refused as soon as the headers are in; a body without a
    // length as soon as what arrived passes it. (Qt holds back downloadProgress for a while, so a
    // server that stalls after its headers would never be checked through it.)
    auto checkSize = [reply, limits, tooLarge] {
        if (!reply || *tooLarge)
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->bytesAvailable() > limits.maxBytes || (announced.isValid() && announced.toLongLong() > limits.maxBytes)) {
            *tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, checkSize);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, checkSize);
    const bool finished = co_await qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(limits.totalMs));
    if (!finished) {
        reply->abort();
        result.error = QStringLiteral("no complete answer within %1 s").arg(limits.totalMs / 1000.0);
        co_return result;
    }
    if (*tooLarge) {
        result.error = QStringLiteral("the answer is larger than %1 bytes").arg(limits.maxBytes);
        co_return result;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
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
    if (const int error = replaceFileWhole(QFile::encodeName(path), body); error != 0) {
        result.error = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        co_return result;
    }
    result.ok = true;
    co_return result;
}

} // namespace qv
