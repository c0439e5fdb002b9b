// A label that shows a web address as a link and reports clicks; the form
// decides how the address opens. UI thread only.
#pragma once

#include <QLabel>

class TWebLink : public QLabel {
  Q_OBJECT
 public:
  explicit TWebLink(QWidget* parent = nullptr);

  QString Url() const { return FUrl; }
  void SetUrl(const QString& url) { FUrl = url; }

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString FUrl;
};
