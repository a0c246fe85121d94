// Registers the program's embedded resources with the platform layer.
#pragma once

void DrovaneInstallResources();
