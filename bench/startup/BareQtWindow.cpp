// The reference of the start-up benchmark: the least a Qt program does to
// show a window of the wizard's size. Usage: bare_qt_window WIDTH HEIGHT.
#include <QApplication>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int width = argc > 2 ? std::atoi(argv[1]) : 534;
  const int height = argc > 2 ? std::atoi(argv[2]) : 511;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare window"));
  window.setFixedSize(width, height);
  window.show();
  return QApplication::exec();
}
