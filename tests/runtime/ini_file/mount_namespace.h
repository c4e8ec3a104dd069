#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// What a write saw where the test cannot look itself (a child process with mounts of its own):
// the failure, the file afterwards, whether the directory stayed as it was, and whatever went
// wrong on the way there (nothing, or why).
struct ChildReport {
  QString trouble;
  bool skip = false;  // the trouble is that the system does not allow what the test needs
  QString class_name;
  QString message;
  bool unchanged = false;
  QByteArray file;
};

ChildReport Trouble(const QString& why, bool skip = false);

// Runs body in a child process with a mount namespace of its own, whose mounts neither reach
// other processes nor outlive it, and hands back its report. Without the privilege for that (any
// user but root) the child makes a user namespace first, with its own ids mapped into it, as the
// kernel lets any user do. Where neither can be had, the report's trouble says why and skip is
// set.
ChildReport InOwnMountNamespace(const std::function<ChildReport()>& body);
