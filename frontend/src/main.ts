// Start-up: the style sheet is bundled from here; the page is written and
// wired by the modules it imports.
import './style.css';
