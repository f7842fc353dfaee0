#pragma once

#include <QString>
#include <QStringList>

namespace bindorel {

// The application root: the installed data directory (<prefix>/share/bindorel) when the program runs
// from its installed location, otherwise the top of the source tree. It holds assets/.
QString app_root();

// app_root() joined with the given components, in order; whether the result exists is not tested.
QString resource_path(const QStringList& parts);

// Lets tests point the application root elsewhere; an empty text restores the normal lookup.
void set_app_root_override(const QString& root);

}  // namespace bindorel
