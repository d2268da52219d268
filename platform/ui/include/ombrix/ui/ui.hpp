#pragma once

// Everything a view needs: `#include "ombrix/ui/ui.hpp"`.

#include "ombrix/ui/action.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/color.hpp"
#include "ombrix/ui/div.hpp"
#include "ombrix/ui/element.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/focus.hpp"
#include "ombrix/ui/geometry.hpp"
#include "ombrix/ui/image.hpp"
#include "ombrix/ui/input.hpp"
#include "ombrix/ui/input_handler.hpp"
#include "ombrix/ui/layout.hpp"
#include "ombrix/ui/length.hpp"
#include "ombrix/ui/scene.hpp"
#include "ombrix/ui/scroll.hpp"
#include "ombrix/ui/style.hpp"
#include "ombrix/ui/styled.hpp"
#include "ombrix/ui/text_system.hpp"
#include "ombrix/ui/view.hpp"
#include "ombrix/ui/window.hpp"
