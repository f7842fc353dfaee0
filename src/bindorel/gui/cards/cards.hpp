#pragma once

// The cards of the control panel, in the order the panel shows them.

#include "bindorel/gui/cards/paths_card.hpp"
#include "bindorel/gui/cards/mode_card.hpp"
#include "bindorel/gui/cards/binding_card.hpp"
#include "bindorel/gui/cards/options_card.hpp"
#include "bindorel/gui/cards/check_card.hpp"
#include "bindorel/gui/cards/print_card.hpp"
