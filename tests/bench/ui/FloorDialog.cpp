// The floor the window's start-up is measured against: a bare Qt dialog with a text editor and
// three buttons, as little as a program with the window's parts can start with.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("floor"));
  auto* layout = new QHBoxLayout(&dialog);
  layout->addWidget(new QPlainTextEdit(QStringLiteral("T120 O4 CDEFGAB>C"), &dialog));
  auto* buttons = new QVBoxLayout;
  for (const char* text : {"Play", "Stop", "Clear"}) buttons->addWidget(new QPushButton(text));
  layout->addLayout(buttons);
  dialog.resize(640, 400);
  dialog.show();
  return application.exec();
}
