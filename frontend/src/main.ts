// The page's script: the style sheet is bundled from here, and start-up runs
// once, after the document has been parsed.
import './style.css';
import { initPage } from './app/startup';

void initPage();
