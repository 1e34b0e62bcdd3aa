// Finding the skeleton's elements once, when a view is made.

/** The element of `root` with this id; a view is made only on a built page, so a missing one is a fault. */
export function part<T extends HTMLElement = HTMLElement>(root: ParentNode, id: string, type?: { new (): T }): T {
  const found = root.querySelector(`#${id}`);
  if (!(found instanceof HTMLElement) || (type && !(found instanceof type))) throw new Error(`#${id} が見つかりません`);
  return found as T;
}
