// Text that changes while the user types. Replacing an element's text node (textContent)
// during typing makes Chromium end the typing that one Ctrl+Z takes back, so each key would
// be undone alone; changing the one text node's data in place keeps the typing together.
export function liveText(element: Element): (text: string) => void {
  const node = element.ownerDocument.createTextNode(element.textContent ?? '');
  element.replaceChildren(node);
  return (text) => {
    if (node.data !== text) node.data = text;
  };
}
