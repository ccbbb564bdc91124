/*
 * Draws a panel as one rectangle covering its whole area.
 */
#include "engine/ui/UIPanel.h"

#include "engine/ui/UIDrawContext.h"

namespace engine {

void UIPanel::Draw(UIDrawContext& context, const Rect& area) const { context.FillRect(area, GetColor()); }

} // namespace engine
