// Escaping the five markup characters: the page's only escaper.

const QUOTE = 0x22;
const AMP = 0x26;
const APOS = 0x27;
const LT = 0x3c;
const GT = 0x3e;

// The entity of each of the five markup characters by code unit; empty for the rest.
export const ENTITY_OF: string[] = new Array<string>(128).fill('');
ENTITY_OF[AMP] = '&amp;';
ENTITY_OF[LT] = '&lt;';
ENTITY_OF[GT] = '&gt;';
ENTITY_OF[QUOTE] = '&quot;';
ENTITY_OF[APOS] = '&#39;';

/** Replaces the five markup characters; the only escaper of the page. */
export function escapeHtml(text: string): string {
  let out = '';
  let last = 0;
  let count = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    const rep = c < 128 ? ENTITY_OF[c] : '';
    if (rep === '') continue;
    // Joining many tiny pieces builds a deep rope that the engine later has
    // to walk and collect; past a few, let the built-in replace build flat.
    if (++count > 16) return escapeMany(text);
    out += text.slice(last, i) + rep;
    last = i + 1;
  }
  return last === 0 ? text : out + text.slice(last);
}

function escapeMany(text: string): string {
  let s = text;
  if (s.indexOf('&') >= 0) s = s.replace(/&/g, '&amp;');
  if (s.indexOf('<') >= 0) s = s.replace(/</g, '&lt;');
  if (s.indexOf('>') >= 0) s = s.replace(/>/g, '&gt;');
  if (s.indexOf('"') >= 0) s = s.replace(/"/g, '&quot;');
  if (s.indexOf("'") >= 0) s = s.replace(/'/g, '&#39;');
  return s;
}
