#pragma once

#include <QString>

namespace chronodex::core {

// The maker's web and support mail addresses, installation settings ([Help] Website and Email in
// the installation settings file); empty when not set.
QString helpWebsite();
QString helpEmail();

}  // namespace chronodex::core
