/*
 * Stores marks per layer and hands the editor their concatenation in layer order.
 */
#include "app/ui/EditorSelections.h"

#include <QPlainTextEdit>

void EditorSelections::Set(Layer layer, QList<QTextEdit::ExtraSelection> selections) {
  m_layers[layer] = std::move(selections);
  // setExtraSelections replaces the editor's previous list, so every layer goes in again.
  QList<QTextEdit::ExtraSelection> all;
  for (const auto& selectionsOfLayer : m_layers) all.append(selectionsOfLayer);
  m_editor.setExtraSelections(all);
}
