// SPDX-License-Identifier: MIT
#include "linkage.h"

// Where the host writes the address of its panel services before it calls any gauge callback;
// the components read it at every host call (panel_services.h).
kestrawing::module::ImportTableRecord ImportTable = {{kestrawing::module::panel_services_import_id, nullptr},
                                                     {0, nullptr}};
