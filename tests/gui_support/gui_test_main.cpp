// The main of every GUI test executable: one QApplication for the whole run,
// created the same way on every machine.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/gui_support/modal_answer.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }

  // Settings, data, caches and runtime files of this run live in a folder that is removed
  // when the run ends; the user's own are never read or written.
  QTemporaryDir home;
  if (!home.isValid()) {
    std::fprintf(stderr, "cannot create a temporary folder: %s\n", qPrintable(home.errorString()));
    return 1;
  }
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const QString path = home.filePath(QString::fromLatin1(variable).toLower());
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
  }
  // Qt insists on a runtime folder that only the user may enter.
  const QString runtime = home.filePath(QStringLiteral("runtime"));
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  QLocale::setDefault(QLocale::c());

  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vestra"));

  const vestra::testing::UnansweredModalGuard guard;
  return RUN_ALL_TESTS();
}
