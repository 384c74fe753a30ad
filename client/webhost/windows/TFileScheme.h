// The "dcef" scheme handler: files and folder listings of the data folder.
#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace webhost {

class TFileScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace webhost
