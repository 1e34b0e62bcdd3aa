// Elements built through the DOM rather than markup, so no text put into them is ever parsed.

export type Child = Node | string;

export interface Spec {
  id?: string;
  cls?: string;
  attrs?: Record<string, string>;
}

export function el(tag: string, spec: Spec = {}, ...children: Child[]): HTMLElement {
  const node = document.createElement(tag);
  if (spec.id) node.id = spec.id;
  if (spec.cls) node.className = spec.cls;
  for (const [name, value] of Object.entries(spec.attrs ?? {})) node.setAttribute(name, value);
  for (const child of children) node.append(child);
  return node;
}
