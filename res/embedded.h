// Registers the program's embedded resources with the platform layer.
#pragma once

#include <string>

void DrovaneInstallResources();

// The product's name and version from the version resource, as
// `--version` prints them: "Drovane 1.0.0.1".
std::string DrovaneVersionLine();
