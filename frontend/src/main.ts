// Start-up: the style sheet is bundled from here, then the skeleton is written.
import './style.css';
import { buildLayout } from './layout';

buildLayout();
