#pragma once
// The song editor's extra selections come from more than one source (the checker's underlines,
// the playing notes); each keeps its own layer here, and the editor is given all of them, so that
// one source replacing its marks leaves the others' in place.
#include <QList>
#include <QTextEdit>

#include <array>

class QPlainTextEdit;

class EditorSelections {
 public:
  // Later layers are drawn over earlier ones.
  enum Layer { kPlayingNotes, kDiagnostics, kLayerCount };

  explicit EditorSelections(QPlainTextEdit& editor) : m_editor(editor) {}

  void Set(Layer layer, QList<QTextEdit::ExtraSelection> selections);
  const QList<QTextEdit::ExtraSelection>& Of(Layer layer) const { return m_layers[layer]; }

 private:
  QPlainTextEdit& m_editor;
  std::array<QList<QTextEdit::ExtraSelection>, kLayerCount> m_layers;
};
