/*
 * Answers each request of the file scheme by passing its address, the data folder, a listing
 * template and a MIME lookup to AnswerFileScheme. The reply is then turned into a failed request,
 * a streamed file or an HTML page for the engine.
 */
#include "client/webhost/windows/TFileScheme.h"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>

#include "client/core/Configuration.h"
#include "client/core/TxtLog.h"
#include "client/webhost/FileSchemeListing.h"
#include "platform/qt/QtText.h"

using core::DataFolder;
using core::LogWarn;

// The listing template lives in this library's resources.
static void InitWebhostResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped here at file scope.
    Q_INIT_RESOURCE(webhost);
}

namespace webhost {
namespace {

const std::string& ListingTemplate() {
    // Read only once; if the resource does not open, readAll gives an empty template.
    static const std::string text = [] {
        InitWebhostResources();
        QFile file(QStringLiteral(":/webhost/CEFFILESCHEMEDIR"));
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    }();
    return text;
}

std::string MimeType(const std::string& path) {
    static const QMimeDatabase db;
    // Looked up by file extension alone; the database's fallback type comes back as an empty
    // string.
    const QMimeType type =
        db.mimeTypeForFile(platform::ToQString(path), QMimeDatabase::MatchExtension);
    return type.isDefault() ? std::string() : type.name().toStdString();
}

}  // namespace

void TFileScheme::requestStarted(QWebEngineUrlRequestJob* job) {
    const std::string address = job->requestUrl().toEncoded().toStdString();
    const TFileSchemeReply reply =
        AnswerFileScheme(address, DataFolder(), ListingTemplate(), MimeType);
    // Only the first 300 characters of the address go into the log line.
    if (!reply.logLine.empty())
        LogWarn(reply.logLine + " (" + address.substr(0, 300) + ")");
    switch (reply.kind) {
        case TFileSchemeReply::Failed:
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
            return;
        case TFileSchemeReply::File: {
            // The file here and the buffer below are parented to the job, so they are deleted
            // together with it.
            auto* file = new QFile(platform::ToQString(reply.filePath), job);
            if (!file->open(QIODevice::ReadOnly)) {
                LogWarn("dcef 文件无法打开: " + reply.filePath);
                job->fail(QWebEngineUrlRequestJob::RequestFailed);
                return;
            }
            job->reply(QByteArray::fromStdString(reply.contentType), file);
            return;
        }
        case TFileSchemeReply::Page: {
            auto* buffer = new QBuffer(job);
            buffer->setData(QByteArray::fromStdString(reply.body));
            buffer->open(QIODevice::ReadOnly);
            job->reply(QByteArrayLiteral("text/html;charset=UTF-8"), buffer);
            return;
        }
    }
}

}  // namespace webhost
