// Run in the page by page_probe: every pair of header controls that overlap, or a control that
// leaves the header, first for a .txt report, then, switched to .md, with the preview toggle.
const ids = ['doc-badge', 'doc-date-label', 'doc-title-input', 'btn-copy-monthly', 'btn-ext-txt', 'btn-mode-preview'];
const problems = [];
const check = (ext) => {
  const header = document.querySelector('.editor-header').getBoundingClientRect();
  const boxes = [];
  for (const id of ids) {
    const el = document.getElementById(id);
    if (el.offsetParent !== null) boxes.push([id, el.getBoundingClientRect()]);
  }
  const overlap = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5
    && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
  for (const [i, [id, box]] of boxes.entries()) {
    if (box.left < header.left || box.right > header.right + 0.5) problems.push(`${ext}: ${id} leaves the header`);
    for (const [other, otherBox] of boxes.slice(i + 1)) {
      if (overlap(box, otherBox)) {
        const by = Math.round(Math.min(box.right, otherBox.right) - Math.max(box.left, otherBox.left));
        problems.push(`${ext}: ${id} overlaps ${other} by ${by} px`);
      }
    }
  }
};
check('txt');
document.getElementById('btn-ext-md').click();
const group = document.getElementById('preview-toggle-group');
for (let i = 0; i < 100 && group.classList.contains('hidden'); ++i) await new Promise((r) => setTimeout(r, 50));
if (group.classList.contains('hidden')) problems.push('the report did not become Markdown');
check('md');
return [`${window.innerWidth}x${window.innerHeight}`, ...problems];
